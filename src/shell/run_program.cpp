/*
 * Runs a program with no input by passing empty input to runWithInput, with or without a working
 * folder.
 */
#include "shell/run_program.h"

#include "shell/run_program_input.h"

namespace qk::process {

RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    return runWithInput(argv, {}, timeout);
}

RunResult runIn(const std::vector<std::string>& argv, const std::string& folder,
                std::chrono::milliseconds timeout) {
    return runWithInput(argv, {}, timeout, folder);
}

} // namespace qk::process
