#pragma once

#include <QObject>
#include <filesystem>
#include <functional>

#include "ui/main/window_parts.h"

class QAction;

namespace qk::online {
struct ServerState;
}

namespace qk::ui {

// The author's catalog fetched back from the server (`downtree` in author mode): "强制从服务器
// 下载目录数据" and "从服务器下载备份目录数据" in the server menu. The book is closed, its
// catalog file replaced by the server's copy off the UI thread (the local one kept aside), and
// the book opened again.
class AuthorCatalogRestore : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The account publishing goes to; nullptr (after a message) without one.
        std::function<const online::ServerState*()> account;
        // Opens the book folder in the window.
        std::function<bool(const std::filesystem::path&)> openBook;
        // A folder without a catalog: "新建" starts the book there.
        std::function<void(const std::filesystem::path&)> newBookFolder;
    };
    AuthorCatalogRestore(WindowParts parts, Hooks hooks);

    QAction* action(bool backup) const { return backup ? backup_ : current_; }
    // After the Yes of its question; false when nothing was started.
    bool restore(bool backup);
    // Another server came into force: the book at `folder` takes that server's catalog (the
    // local one kept aside); a server without a book leaves an empty folder for "新建".
    bool reloadFromServer(const std::filesystem::path& folder, const online::ServerState& account);
    bool running() const { return running_; }

signals:
    void finished(bool ok);

private:
    void ask(bool backup);
    // Closes the open book (saved first); false when it could not be saved.
    bool closeBook();
    void start(const std::filesystem::path& folder, const online::ServerState& account, bool backup,
               bool startNewWhenMissing);
    void update();

    WindowParts parts_;
    Hooks hooks_;
    QAction* current_ = nullptr;
    QAction* backup_ = nullptr;
    bool running_ = false;
};

} // namespace qk::ui
