#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"

// The site kit's account tool (server/tools/account.php), run by PHP's command-line program
// with an argument list. Passwords go through standard input, never through the arguments.
namespace qk::online {

// server/tools/account.php under the read-only data folder.
std::filesystem::path accountToolPath(const std::filesystem::path& dataFolder);

struct AccountToolRun {
    int exitCode = -1;
    std::string output; // stdout and stderr
};

// Runs `php account.php args...` (php8.2, else php, from PATH) with `input` on standard input.
// Fails when PHP cannot be started or does not finish within two minutes.
Status runAccountTool(const std::filesystem::path& tool, const std::vector<std::string>& args,
                      std::string_view input, AccountToolRun& result);

} // namespace qk::online
