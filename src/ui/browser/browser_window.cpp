/*
 * Shows a web page under a fixed note and decides after each load whether to keep the page. open
 * records the address and loads it. loaded swaps in a local page holding the note when the load
 * fails or the text test rejects the page. Either way, the outcome is reported through pageShown.
 */
#include "ui/browser/browser_window.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "online/login_support.h"
#include "ui/app/gbk_text.h"

namespace qk::ui {

namespace {
const char* const kNote = "说明：要连接网络及防火墙允许软件访问，才能正常操作";
}

BrowserWindow::BrowserWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TbookplF"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr8("评论"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    note_ = new QLabel(tr8(kNote), this);
    note_->setObjectName(QStringLiteral("Label1"));
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("WebBrowser5"));
    layout->addWidget(note_);
    layout->addWidget(view_, 1);
    connect(view_, &QWebEngineView::loadFinished, this, &BrowserWindow::loaded);
    resize(900, 640);
}

void BrowserWindow::open(const QUrl& address) {
    address_ = address;
    // Cleared so the coming load is judged again, even if the note was showing.
    showsNote_ = false;
    view_->load(address);
}

void BrowserWindow::loaded(bool ok) {
    // setHtml raises loadFinished too; without this guard the note page would itself be sent
    // through the test.
    if (showsNote_) return; // the note page itself
    auto fallBack = [this] {
        showsNote_ = true;
        view_->setHtml(QStringLiteral("<html><body><p>%1</p></body></html>").arg(tr8(kNote)));
        emit pageShown(false);
    };
    if (!ok) {
        fallBack();
        return;
    }
    // `WebBrowser5DocumentComplete`: the error page test on the page's text.
    view_->page()->toPlainText([this, fallBack](const QString& text) {
        if (online::pdwebright(toGbk(text)))
            emit pageShown(true);
        else
            fallBack();
    });
}

} // namespace qk::ui
