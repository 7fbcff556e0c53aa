#include "ui/content/desktop_launcher.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qk::ui {

namespace {

std::optional<std::uint64_t> startDetached(const QString& program, const QStringList& args,
                                           const QString& workingFolder) {
    qint64 pid = 0;
    if (!QProcess::startDetached(program, args, workingFolder, &pid) || pid <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(pid);
}

} // namespace

std::optional<std::uint64_t> DesktopLauncher::open(const std::filesystem::path& file,
                                                   const std::filesystem::path& workingFolder) {
    return startDetached(QString::fromStdString(opener_), {QString::fromStdString(file.string())},
                         QString::fromStdString(workingFolder.string()));
}

bool DesktopLauncher::activate(std::uint64_t handle) {
    (void)handle;
    return false;
}

std::optional<std::uint64_t> DesktopLauncher::run(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    QStringList args;
    for (std::size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    const std::filesystem::path program(argv[0]);
    return startDetached(QString::fromStdString(argv[0]), args,
                         QString::fromStdString(program.parent_path().string()));
}

void DesktopLauncher::play(const std::filesystem::path& media) {
    startDetached(QString::fromStdString(opener_), {QString::fromStdString(media.string())}, {});
}

void DesktopLauncher::openViewerWindow(int kind, const std::filesystem::path& file) {
    (void)kind;
    startDetached(QString::fromStdString(opener_), {QString::fromStdString(file.string())},
                  QString::fromStdString(file.parent_path().string()));
}

} // namespace qk::ui
