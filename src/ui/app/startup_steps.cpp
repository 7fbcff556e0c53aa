/*
 * Runs one numbered start-up step and records it as the last step tried. A throw marks that step
 * as failed and passes its text to the report callback, and every later call then returns false
 * without running.
 */
#include "ui/app/startup_steps.h"

#include <exception>

namespace qk::ui {

bool StartupSteps::run(int step, const std::function<void()>& body) {
    if (failed()) return false;
    lastStep_ = step;
    std::string text;
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "unknown failure";
    }
    failedStep_ = step;
    if (report_) report_(step, text);
    return false;
}

} // namespace qk::ui
