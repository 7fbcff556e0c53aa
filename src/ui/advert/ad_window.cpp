/*
 * Shows a web page in a small frameless window that slides up from below the bottom-right corner
 * of the screen, waits, then fades and closes. Three timers drive it in order. slide_ starts once
 * the page has loaded and passed the error-page test, the end of the slide starts countdown_, and
 * countdown_ expiry or a "closead" link starts fade_, whose last step closes the window. The
 * window deletes itself on close, and closeEvent stops every timer.
 */
#include "ui/advert/ad_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <functional>

#include "online/login_support.h"
#include "shell/delphi_time.h"
#include "shell/gbk.h"

namespace qk::ui {
namespace {

// Links to "closead" close the window instead of navigating.
class AdPage : public QWebEnginePage {
public:
    AdPage(QObject* parent, std::function<void()> close)
        : QWebEnginePage(parent), close_(std::move(close)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool mainFrame) override {
        // Only clicked links are caught, and the text may appear anywhere in the lowercased
        // address.
        if (type == NavigationTypeLinkClicked &&
            url.toString().toLower().contains(QLatin1String("closead"))) {
            close_();
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, mainFrame);
    }

private:
    std::function<void()> close_;
};

QRect screenArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // When there is no primary screen, a 1366x768 area is assumed.
    return screen ? screen->geometry() : QRect(0, 0, 1366, 768);
}

} // namespace

AdWindow::AdWindow(int width, int height, int closeTime, int taskbarHeight)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      closeTime_(closeTime), taskbar_(taskbarHeight) {
    setObjectName(QStringLiteral("adform1"));
    setWindowTitle(QStringLiteral("广告窗口"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window is deleted after it closes, which is why loaded guards its callback with a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    view_ = new QWebEngineView(this);
    view_->setPage(new AdPage(view_, [this] { closeAd(); }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // 10 or less keeps the window's own size.
    resize(width > 10 ? width : 253, height > 10 ? height : 191);
    connect(view_, &QWebEngineView::loadFinished, this, &AdWindow::loaded);
    slide_.setInterval(100);
    fade_.setInterval(100);
    countdown_.setInterval(1000);
    connect(&slide_, &QTimer::timeout, this, &AdWindow::slideStep);
    connect(&fade_, &QTimer::timeout, this, &AdWindow::fadeStep);
    connect(&countdown_, &QTimer::timeout, this, [this] {
        // closeTime_ counts whole seconds from the end of the slide; a value of 0 or less closes
        // after the first tick.
        if (--closeTime_ <= 0) closeAd();
    });
}

void AdWindow::setAlpha(int alpha) {
    alpha_ = std::clamp(alpha, 0, 255);
    setWindowOpacity(alpha_ / 255.0);
}

void AdWindow::showPage(const QUrl& address) {
    const QRect screen = screenArea();
    left_ = screen.right() + 1 - width();
    move(left_, screen.bottom() + 1);
    // The window starts dimmer by one step per 4 pixels of travel, so it reaches full opacity as
    // the slide ends. Example: height 191 with taskbar 40 starts at 255 - 58 = 197, and after 58
    // steps of 4 pixels the window is fully up at 255.
    setAlpha(255 - static_cast<int>(dtime::roundHalfEven((taskbar_ + height()) / 4.0)));
    show();
    view_->load(address);
}

void AdWindow::loaded(bool ok) {
    if (!ok) {
        // A failed load closes the window at once, without the fade.
        close();
        return;
    }
    // An error page (the same test the login uses) closes the window.
    QPointer<AdWindow> self(this);
    // The text arrives asynchronously, possibly after the window has been closed and deleted.
    view_->page()->toPlainText([self](const QString& text) {
        if (!self) return;
        if (!online::pdwebright(gbk::fromUtf8(text.toStdString()))) {
            self->close();
            return;
        }
        // Scrollbars are hidden before the slide begins.
        self->view_->page()->runJavaScript(
            QStringLiteral("document.documentElement.style.overflow='hidden';"
                           "if (document.body) document.body.style.overflow='hidden';"));
        self->slide_.start();
    });
}

void AdWindow::slideStep() {
    const QRect screen = screenArea();
    move(left_, y() - 4);
    setAlpha(alpha_ + 1);
    if (y() < screen.bottom() + 1 - height() - taskbar_) {
        slide_.stop();
        countdown_.start();
    }
}

void AdWindow::closeAd() {
    slide_.stop();
    countdown_.stop();
    // A second close request keeps the running fade instead of restarting it.
    if (!fade_.isActive()) fade_.start();
}

void AdWindow::fadeStep() {
    // From 255 the opacity reaches 0 after 51 steps, and the window closes on the next one.
    if (alpha_ - 5 < 0) {
        fade_.stop();
        close();
        return;
    }
    setAlpha(alpha_ - 5);
}

void AdWindow::closeEvent(QCloseEvent* event) {
    slide_.stop();
    countdown_.stop();
    fade_.stop();
    // Emitted on every close path: the end of the fade and a failed load or error page alike.
    emit closed();
    QWidget::closeEvent(event);
}

} // namespace qk::ui
