#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "shell/run_program.h"

namespace qk::process {

// Like run(), but `input` is written to the program's standard input (then closed), so a
// secret such as a password never appears in the argument list that other users can see.
// `folder`, when given, is the program's working folder.
RunResult runWithInput(const std::vector<std::string>& argv, std::string_view input,
                       std::chrono::milliseconds timeout, const std::string& folder = {});

} // namespace qk::process
