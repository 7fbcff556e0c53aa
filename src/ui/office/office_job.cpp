#include "ui/office/office_job.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <thread>

namespace qk::ui {

bool OfficeJob::run(QWidget* parent, const QString& label, const Work& work) {
    std::atomic<bool> cancel{false};
    QEventLoop loop;
    QProgressDialog panel(label, QStringLiteral("取消"), 0, 0, parent);
    panel.setObjectName(QStringLiteral("OfficeProgress"));
    panel.setWindowModality(Qt::WindowModal);
    panel.setMinimumDuration(400);
    panel.setAutoClose(false);
    panel.setAutoReset(false);
    // Starts the panel's show timer; without a value it would never appear.
    panel.setValue(0);
    QObject::connect(&panel, &QProgressDialog::canceled, &loop, [&cancel] { cancel = true; });
    std::thread worker([&] {
        try {
            work(cancel);
        } catch (...) {
            // The caller sees what the work left behind; nothing crosses the thread.
        }
        // Queued: a quit posted before exec() starts is still seen by it.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return !cancel.load();
}

} // namespace qk::ui
