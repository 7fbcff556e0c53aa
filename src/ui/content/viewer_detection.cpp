/*
 * Finds the desktop's default program for a file extension in three steps: Qt's MIME database maps
 * the extension to a MIME type, `xdg-mime query default` is run for that type, and the desktop id
 * it prints is resolved to a `.desktop` file in the XDG application folders. `officeProgram`
 * separately searches PATH for soffice, then libreoffice. Every lookup returns an empty value
 * instead of failing, so callers test for emptiness.
 */
#include "ui/content/viewer_detection.h"

#include <QMimeDatabase>
#include <QStandardPaths>
#include <QString>
#include <chrono>

#include "shell/gbk.h"
#include "shell/run_program.h"

namespace qk::ui {

namespace {
// Upper bound on the xdg-mime child process, so a hung lookup holds the caller at most five
// seconds.
constexpr std::chrono::milliseconds kLookupTimeout{5000};
}

std::string mimeTypeOfExtension(std::string_view extension) {
    std::string ext(extension);
    if (ext.empty()) return {};
    // Both "vsd" and ".vsd" become ".vsd".
    if (ext.front() != '.') ext.insert(ext.begin(), '.');
    static const QMimeDatabase db;
    // The base name "x" only makes a file name such as "x.vsd", so under MatchExtension only the
    // extension decides.
    const QMimeType t = db.mimeTypeForFile(QStringLiteral("x") + QString::fromStdString(ext),
                                           QMimeDatabase::MatchExtension);
    // An unknown extension gets the default type (application/octet-stream), which is reported as
    // empty rather than as an association.
    if (!t.isValid() || t.isDefault()) return {};
    return t.name().toStdString();
}

std::filesystem::path findDesktopFile(const std::string& desktopId) {
    // A slash or ".." would make the id a path rather than a name; such ids, like an empty one,
    // return empty.
    if (desktopId.empty() || desktopId.find('/') != std::string::npos ||
        desktopId.find("..") != std::string::npos)
        return {};
    const QString id = QString::fromStdString(desktopId);
    QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    // "vendor-app.desktop" may live in "vendor/app.desktop".
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); found.isEmpty() && dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        // Each pass replaces only one dash: for "a-b-c.desktop" the tries are "a/b-c.desktop",
        // then "a-b/c.desktop"; a dash at position 0 ends the search.
        QString sub = id;
        sub[dash] = QLatin1Char('/');
        found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, sub);
    }
    return found.toStdString();
}

std::filesystem::path getexeexists(std::string_view extension) {
    const std::string mime = mimeTypeOfExtension(extension);
    if (mime.empty()) return {};
    const process::RunResult r =
        process::run({"xdg-mime", "query", "default", mime}, kLookupTimeout);
    // Failure to start, a timeout or a nonzero exit all count as no association.
    if (!r.started || r.timedOut || r.exitCode != 0) return {};
    std::string id = gbk::trim(r.output);
    const auto nl = id.find('\n');
    if (nl != std::string::npos) id = gbk::trim(id.substr(0, nl));
    // ".desktop" is 8 characters, so at least 9 are needed for a non-empty name before it.
    if (id.size() < 9 || id.compare(id.size() - 8, 8, ".desktop") != 0) return {};
    return findDesktopFile(id);
}

std::filesystem::path officeProgram() {
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty()) return p.toStdString();
    }
    return {};
}

} // namespace qk::ui
