#include "ui/drop/drop_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <string>

#include "shell/ini_file.h"
#include "ui/main/main_window.h"

namespace qk::ui {

namespace {
// Face of the window when shown: Panel1 67 x 56 at its origin.
constexpr int kPanelWidth = 67;
constexpr int kPanelHeight = 56;
} // namespace

DropWindow::DropWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form7"));
    // The program ends through programEnded, not because some window was the last to close.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    QPalette windowColours = palette();
    windowColours.setColor(QPalette::Window, QColor(52, 13, 236));
    setPalette(windowColours);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    panel_->setAutoFillBackground(true);
    QPalette panelColours = panel_->palette();
    panelColours.setColor(QPalette::Window, QColor(46, 197, 65));
    panel_->setPalette(panelColours);
    auto* image = new QLabel(panel_);
    image->setObjectName(QStringLiteral("Image1"));
    image->move(4, 4);

    // Hidden, the window is shrunk to one pixel.
    resize(1, 1);

    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(10);
    connect(&closeTimer_, &QTimer::timeout, this, &QWidget::close);
}

DropWindow::~DropWindow() = default;

void DropWindow::startCloseTimer() {
    closeTimer_.start();
}

void DropWindow::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    try {
        sendPendingCounterReply();
        saveFormPosition();
        if (mainWindow_) mainWindow_->hide();
        if (showClosingSplashFirst()) {
            event->ignore();
            return;
        }
        if (mainWindow_) {
            mainWindow_->linkclosewz();
            mainWindow_->logoutAtEnd();
            mainWindow_->deleteallfile();
            mainWindow_->unregisterHotKeys();
        }
        startDownloadedUpdater();
    } catch (...) {
        // Ending never stops half-way: the rest of the cleanup is best effort.
    }
    ended_ = true;
    event->accept();
    emit programEnded(exitCode_);
}

void DropWindow::saveFormPosition() {
    if (userSettingsFile_.empty()) return;
    const QRect g = geometry();
    const std::pair<const char*, int> values[] = {
        {"top", g.top()}, {"left", g.left()}, {"height", g.height()}, {"width", g.width()}};
    for (const auto& [key, value] : values)
        writeinifile(userSettingsFile_, "form7", key, std::to_string(value));
}

void DropWindow::hotKeyPressed() {
    // New entries from the clipboard come with the drop window's capture work.
}

void DropWindow::sendPendingCounterReply() {
    // Comes with the counter service of the update work; nothing is pending before that.
}

bool DropWindow::showClosingSplashFirst() {
    // The closing splash comes with the book's splash settings; without it the close goes on.
    return false;
}

void DropWindow::startDownloadedUpdater() {
    // Comes with the update work; nothing is downloaded before that.
}

} // namespace qk::ui
