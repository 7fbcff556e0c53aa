#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "shell/run_program.h"

namespace qk::process {

// Like run(), but `input` is written to the program's standard input (then closed), so a
// secret such as a password never appears in the argument list that other users can see.
// `folder`, when given, is the program's working folder. A `cancel` flag that becomes true
// ends the program as the time-out does (RunResult::cancelled).
RunResult runWithInput(const std::vector<std::string>& argv, std::string_view input,
                       std::chrono::milliseconds timeout, const std::string& folder = {},
                       const std::atomic<bool>* cancel = nullptr);

} // namespace qk::process
