/*
 * Waits until the program copy being replaced has ended, then puts the updater in its place and
 * starts the result. A single-shot timer drives check. start arms the first check, and check
 * re-arms the timer while the old copy's local socket still answers. Each run ends with
 * finished(0) after a detached start, or finished(1) after a warning.
 */
#include "ui/bookexe/updater_run.h"

#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <cstdio>

#include "bookexe/self_update.h"
#include "ui/bookexe/exe_texts.h"

namespace qk::ui {

namespace {
constexpr int kFirstCheckMs = 1000;
constexpr int kCheckEveryMs = 2000;
// With these values the old copy is probed at about 1, 3, 5, 7 and 9 seconds. The fifth probe that
// still answers raises checks_ to 5, and the run fails.
constexpr int kMaxChecks = 5;
constexpr int kConnectMs = 500;
} // namespace

UpdaterRun::UpdaterRun(std::filesystem::path updaterFile, QString programSocket, QObject* parent)
    : QObject(parent), updater_(std::move(updaterFile)), programSocket_(std::move(programSocket)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &UpdaterRun::check);
}

void UpdaterRun::start() {
    timer_.start(kFirstCheckMs);
}

bool UpdaterRun::oldCopyRuns() const {
    QLocalSocket socket;
    socket.connectToServer(programSocket_);
    const bool runs = socket.waitForConnected(kConnectMs);
    socket.abort();
    return runs;
}

void UpdaterRun::check() {
    if (oldCopyRuns()) {
        if (++checks_ < kMaxChecks) {
            timer_.start(kCheckEveryMs);
            return;
        }
        QMessageBox::warning(nullptr, QString(), exetexts::updaterFailed());
        emit finished(1);
        return;
    }
    std::filesystem::path target;
    if (Status s = bookexe::replaceProgram(updater_, target); !s) {
        std::fprintf(stderr, "qkbook: %s\n", s.message().c_str());
        QMessageBox::warning(nullptr, QString(), exetexts::updaterFailed());
        emit finished(1);
        return;
    }
    // The replaced program carries on; its first start removes the updater and the backup.
    QProcess::startDetached(QString::fromStdString(target.string()), {});
    emit finished(0);
}

} // namespace qk::ui
