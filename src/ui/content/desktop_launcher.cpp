#include "ui/content/desktop_launcher.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <unistd.h>

#include "shell/viewer_handoff.h"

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

std::filesystem::path DesktopLauncher::handed(const std::filesystem::path& file) const {
    if (scratch_.empty()) return file;
    const std::filesystem::path rel = file.lexically_normal().lexically_relative(scratch_);
    if (rel.empty() || *rel.begin() == "..") return file;
    return handOver(handedFilesFolder(scratch_, static_cast<long>(::getpid())), file);
}

std::optional<std::uint64_t> DesktopLauncher::open(const std::filesystem::path& file,
                                                   const std::filesystem::path& workingFolder) {
    const std::filesystem::path given = handed(file);
    const std::filesystem::path folder = given == file ? workingFolder : given.parent_path();
    return startDetached(QString::fromStdString(opener_), {QString::fromStdString(given.string())},
                         QString::fromStdString(folder.string()));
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

void DesktopLauncher::openViewerWindow(int kind, const std::filesystem::path& shown) {
    (void)kind;
    const std::filesystem::path file = handed(shown);
    startDetached(QString::fromStdString(opener_), {QString::fromStdString(file.string())},
                  QString::fromStdString(file.parent_path().string()));
}

} // namespace qk::ui
