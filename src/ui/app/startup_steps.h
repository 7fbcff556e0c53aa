#pragma once

#include <functional>
#include <string>

namespace qk::ui {

// How the main window's creation ended (the original's caption protocol: "closeform" and
// "isright" captions become the last two values).
enum class StartupResult {
    Ready,     // run the message loop
    CloseForm, // the archive message was shown: end without further questions
    Failed,    // a numbered step failed and was reported: end
};

// Runs the numbered start-up steps (200..219). The first step that throws is reported through
// the error log with its number, and the steps after it are skipped.
class StartupSteps {
public:
    // Receives the step number and the failure text (UTF-8).
    using Report = std::function<void(int step, const std::string& text)>;

    explicit StartupSteps(Report report) : report_(std::move(report)) {}

    // Runs `body` unless an earlier step failed; false when it did not run or failed.
    bool run(int step, const std::function<void()>& body);

    bool failed() const { return failedStep_ != 0; }
    int failedStep() const { return failedStep_; }
    int lastStep() const { return lastStep_; }

private:
    Report report_;
    int lastStep_ = 0;
    int failedStep_ = 0;
};

} // namespace qk::ui
