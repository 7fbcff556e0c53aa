/*
 * Locates the site kit's account script under the data folder and runs it with a PHP command-line
 * program, feeding `input` on standard input and returning the exit code and the collected output.
 */
#include "online/account_tool.h"

#include "shell/run_program_input.h"

namespace qk::online {

std::filesystem::path accountToolPath(const std::filesystem::path& dataFolder) {
    return dataFolder / "server" / "tools" / "account.php";
}

Status runAccountTool(const std::filesystem::path& tool, const std::vector<std::string>& args,
                      std::string_view input, AccountToolRun& result) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(tool, ec))
        return Status::error("the account tool is missing: " + tool.string());
    // Each program name is tried in turn: one that cannot be started falls through to the next,
    // while a run that started but timed out ends the search with an error.
    for (const char* php : {"php8.2", "php"}) {
        std::vector<std::string> argv{php, tool.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        process::RunResult r = process::runWithInput(argv, input, std::chrono::minutes(2));
        if (!r.started) continue;
        if (r.timedOut) return Status::error("the account tool did not finish");
        result.exitCode = r.exitCode;
        result.output = r.output;
        return {};
    }
    return Status::error("PHP is not installed (php8.2-cli)");
}

} // namespace qk::online
