#include "ui/content/local_file_fence.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>

namespace qk::ui {

namespace {

// The real place of a file: links resolved for what exists, the rest of the path cleaned.
QString realPath(const QString& file) {
    // An existing file is resolved in full. Otherwise its parent folder is resolved and the name
    // appended, so a missing file inside a linked folder still compares correctly.
    QFileInfo fi(file);
    QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    QFileInfo dir(fi.absolutePath());
    QString base = dir.canonicalFilePath();
    if (base.isEmpty()) return QDir::cleanPath(fi.absoluteFilePath());
    return QDir::cleanPath(base + QLatin1Char('/') + fi.fileName());
}

} // namespace

void LocalFileFence::setFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    if (folder.empty()) {
        folder_.clear();
        active_ = false;
        return;
    }
    // The folder is created first so that it can be resolved to its canonical path.
    QDir().mkpath(QString::fromStdString(folder.string()));
    folder_ = realPath(QString::fromStdString(folder.string()));
    // The trailing slash keeps /tmp/book from admitting /tmp/bookx/a.
    if (!folder_.endsWith(QLatin1Char('/'))) folder_ += QLatin1Char('/');
    active_ = true;
}

bool LocalFileFence::allows(const QString& localFile) const {
    if (!active_) return true;
    const QString real = realPath(localFile);
    std::lock_guard lock(mutex_);
    return real.startsWith(folder_);
}

void LocalFileFence::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    // Requests other than for local files are never blocked here.
    if (url.isLocalFile() && !allows(url.toLocalFile())) info.block(true);
}

} // namespace qk::ui
