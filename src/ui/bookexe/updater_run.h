#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>

namespace qk::ui {

// A run of the downloaded updater ("qkpusoft.exe"): it waits until the copy it replaces has
// ended (that copy's single-instance socket no longer answers), renames itself into that
// copy's place, starts the replaced program and ends.
class UpdaterRun : public QObject {
    Q_OBJECT
public:
    UpdaterRun(std::filesystem::path updaterFile, QString programSocket, QObject* parent = nullptr);
    void start();

signals:
    void finished(int exitCode);

private:
    void check();
    bool oldCopyRuns() const;

    std::filesystem::path updater_;
    QString programSocket_;
    QTimer timer_;
    int checks_ = 0;
};

} // namespace qk::ui
