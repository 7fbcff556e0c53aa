#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>
#include <filesystem>
#include <mutex>

namespace qk::ui {

// Keeps the pages of the page view away from the reader's own files: while a folder is set,
// every file:// request (the page itself, its pictures and scripts, and whatever its scripts
// ask for) outside that folder is blocked. Set for pages that came from a server and for every
// page in reader mode, whose content folder is the book's scratch folder.
class LocalFileFence : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Empty: no fence.
    void setFolder(const std::filesystem::path& folder);
    bool active() const { return active_.load(); }
    // True when the fence lets a request for this local file through.
    bool allows(const QString& localFile) const;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    mutable std::mutex mutex_; // requests are intercepted on the engine's IO thread
    QString folder_;           // canonical, with a trailing "/"
    std::atomic<bool> active_{false};
};

} // namespace qk::ui
