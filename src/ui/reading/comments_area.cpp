/*
 * Opens the open book's comments page in one reused in-program browser window, from the View
 * menu's "评论" action or from the content area's comments request. The page address starts from the
 * server base the caller supplies, which a reader session's own book folder address replaces, and
 * is then turned into the comments page address by the online module. An empty address shows an
 * information box instead of a window.
 */
#include "ui/reading/comments_area.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>

#include "online/download/online_book.h"
#include "online/login_support.h"
#include "ui/app/gbk_text.h"
#include "ui/browser/browser_window.h"
#include "ui/content/content_area.h"
#include "ui/reader/reader_session.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace {
const char* const kNoServer = "文书上传到服务器后才有评论页";
}

CommentsArea::CommentsArea(WindowParts parts, std::function<std::string()> serverBase)
    : QObject(parts.window), parts_(std::move(parts)), serverBase_(std::move(serverBase)) {
    action_ = new QAction(tr8("评论"), this);
    action_->setObjectName(QStringLiteral("SpeedButton79"));
    connect(action_, &QAction::triggered, this, [this] { SpeedButton79Click(); });
    QMenu* menu = parts_.menu(QStringLiteral("ViewMenu"), tr8("查看(&V)"));
    menu->addAction(action_);
    connect(parts_.content, &ContentArea::commentsRequested, this,
            [this] { SpeedButton79Click(); });
}

QUrl CommentsArea::address() const {
    std::string base = serverBase_ ? serverBase_() : std::string();
    // serverBase_ is still called first; when a reader session exists, its book's folder address
    // replaces that result.
    if (ReaderSession* reader = parts_.session->reader())
        base = reader->book().state().paths.bookFolderAddress();
    const std::string page = online::commentsAddress(base);
    // An empty page address becomes an empty QUrl, which SpeedButton79Click takes to mean there is
    // no server. fromEncoded takes the text as already URL-encoded.
    return page.empty() ? QUrl() : QUrl::fromEncoded(QByteArray::fromStdString(page));
}

BrowserWindow* CommentsArea::SpeedButton79Click() {
    const QUrl page = address();
    if (page.isEmpty()) {
        QMessageBox::information(parts_.window, parts_.window->windowTitle(), tr8(kNoServer));
        return nullptr;
    }
    // One comments window: a second request brings it to the front.
    if (!window_) window_ = new BrowserWindow(parts_.window);
    window_->setWindowTitle(tr8("评论"));
    window_->open(page);
    window_->showMaximized();
    window_->raise();
    window_->activateWindow();
    return window_;
}

} // namespace qk::ui
