/*
 * Starts outside programs detached through Qt: the desktop opener for a file or media, or a book's
 * own program from its argument list. A file inside the run's scratch folder is first handed over
 * to the handed-files folder, so the program gets that copy's path and starts in its folder. For a
 * viewer window under X11, a timer chain looks for the window by title and lays it over the
 * content area. The shared `alive_` flag, seen through weak pointers, ends that chain once the
 * launcher is destroyed.
 */
#include "ui/content/desktop_launcher.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <unistd.h>

#include "shell/viewer_handoff.h"
#include "ui/content/x11_windows.h"
#include "view/outside_window.h"

namespace qk::ui {

namespace {

// The child's pid becomes the handle; a failed start, or a pid that is not positive, gives
// nothing.
std::optional<std::uint64_t> startDetached(const QString& program, const QStringList& args,
                                           const QString& workingFolder) {
    qint64 pid = 0;
    if (!QProcess::startDetached(program, args, workingFolder, &pid) || pid <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(pid);
}

// The viewer's program takes a while to show its window: looked for twice a second, for
// twenty seconds at most.
constexpr int kFindIntervalMs = 500;
constexpr int kFindAttempts = 40;

// Each call searches the windows once; a miss re-arms a single-shot timer with one attempt fewer.
// With 40 attempts 500 ms apart, the search gives up after about twenty seconds, or at once when
// the weak pointer has expired.
void placeWhenFound(std::weak_ptr<bool> alive, int kind, std::string fileName,
                    std::function<QRect()> place, int attemptsLeft) {
    if (alive.expired() || attemptsLeft <= 0) return;
    const auto window = x11::findWindow(
        [&](const std::string& title) { return view::viewerTitleMatches(title, kind, fileName); });
    if (window) {
        // The rectangle is asked for only when the window is found, so it follows where the
        // content area is at that moment.
        x11::place(*window, place());
        return;
    }
    QTimer::singleShot(kFindIntervalMs, [alive, kind, fileName, place, attemptsLeft] {
        placeWhenFound(alive, kind, fileName, place, attemptsLeft - 1);
    });
}

} // namespace

// Only files under the scratch folder are handed over. With scratch /tmp/run, the file
// /tmp/run/a/b.doc is relative "a/b.doc" and is handed over; /tmp/x.doc gives "../x.doc" and is
// returned as it is.
std::filesystem::path DesktopLauncher::handed(const std::filesystem::path& file) const {
    if (scratch_.empty()) return file;
    const std::filesystem::path rel = file.lexically_normal().lexically_relative(scratch_);
    if (rel.empty() || *rel.begin() == "..") return file;
    return handOver(handedFilesFolder(scratch_, static_cast<long>(::getpid())), file);
}

DesktopLauncher::DesktopLauncher() : alive_(std::make_shared<bool>(true)) {}

DesktopLauncher::~DesktopLauncher() = default;

std::optional<std::uint64_t> DesktopLauncher::open(const std::filesystem::path& file,
                                                   const std::filesystem::path& workingFolder) {
    const std::filesystem::path given = handed(file);
    // A handed-over file starts its program in the folder it now lives in, not in the given
    // working folder.
    const std::filesystem::path folder = given == file ? workingFolder : given.parent_path();
    return startDetached(QString::fromStdString(opener_), {QString::fromStdString(given.string())},
                         QString::fromStdString(folder.string()));
}

// The handle is not used; the result is always false.
bool DesktopLauncher::activate(std::uint64_t handle) {
    (void)handle;
    return false;
}

// argv[0] is the program, and its folder is the working folder; the rest are passed as separate
// arguments.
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

// If the opener cannot start, nothing is placed.
void DesktopLauncher::openViewerWindow(int kind, const std::filesystem::path& shown) {
    const std::filesystem::path file = handed(shown);
    if (!startDetached(QString::fromStdString(opener_), {QString::fromStdString(file.string())},
                       QString::fromStdString(file.parent_path().string())))
        return;
    // Under X11 the window is laid over the content area; elsewhere, or not found in time,
    // it stays where it opened.
    if (viewerPlace_ && x11::available())
        placeWhenFound(alive_, kind, file.filename().string(), viewerPlace_, kFindAttempts);
}

} // namespace qk::ui
