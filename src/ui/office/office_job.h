#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace qk::ui {

// Slow outside work (LibreOffice, DjVu conversions) off the UI thread: the window keeps
// painting while a progress panel with "取消" sits over it, and the cancel flag handed to the
// work ends the outside program.
class OfficeJob {
public:
    using Work = std::function<void(const std::atomic<bool>& cancel)>;
    // Runs `work` on a thread of its own and returns once it is done; false when the user
    // cancelled. Exceptions of the work end it quietly.
    static bool run(QWidget* parent, const QString& label, const Work& work);
};

} // namespace qk::ui
