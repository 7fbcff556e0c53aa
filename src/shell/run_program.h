#pragma once

#include <chrono>
#include <string>
#include <vector>

// Starts outside programs with an argument list, never through a shell, so no text that came
// from a book or a user can become a command.
namespace qk::process {

struct RunResult {
    bool started = false;
    bool timedOut = false;
    bool cancelled = false; // ended through the caller's cancel flag
    int exitCode = -1;
    std::string output; // stdout and stderr together, cut at 64 KiB
};

// Runs argv[0] (looked up in PATH) with the other arguments and waits at most `timeout`;
// a program still running then is killed.
RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);
// The same with `folder` as the program's working folder (tools that read paths relative to
// where they run).
RunResult runIn(const std::vector<std::string>& argv, const std::string& folder,
                std::chrono::milliseconds timeout);

} // namespace qk::process
