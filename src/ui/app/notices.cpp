/*
 * Shows notice and error boxes under the message table's caption. Errors are written to the log
 * only when a home folder is set. Posted message codes wait in `pendingCode_` until the
 * single-shot timer shows them.
 */
#include "ui/app/notices.h"

#include <QMessageBox>

#include "appearance/message_table.h"
#include "shell/error_log.h"
#include "ui/app/gbk_text.h"
#include "ui/app/message_box.h"

namespace qk::ui {

Notices::Notices(const appearance::MessageTable& messages, QWidget* boxParent)
    : messages_(messages), boxParent_(boxParent), support_(kDefaultSupportAddress) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDeferredDelayMs);
    connect(&timer_, &QTimer::timeout, this, &Notices::showPendingMessage);
}

QString Notices::caption() const {
    // An empty caption in the table falls back to the built-in caption.
    if (messages_.caption().empty()) return QString::fromUtf8(kNoticeCaption);
    return fromGbk(messages_.caption());
}

std::string Notices::reportError(int number, std::string_view textGbk) {
    std::string message;
    // Without a home folder, the message is only formatted and nothing is logged.
    if (home_.empty())
        message = errorMessageText(number, textGbk, support_);
    else
        message = qk::reportError(home_, number, textGbk, support_);
    // Emitted before the modal box, so listeners react while the box is still open.
    emit errorReported();
    show(fromGbk(message), true);
    return message;
}

void Notices::mymessage(const QString& text) {
    show(text, false);
}

void Notices::postMessage(int code) {
    pendingCode_ = code;
    // `start` restarts a running timer, so the latest code shows 600 ms after the last post.
    timer_.start();
}

void Notices::showPendingMessage() {
    const int code = pendingCode_;
    // Cleared before the modal box, so `pendingCode` reads 0 while the box is open.
    pendingCode_ = 0;
    show(fromGbk(messages_.text(code)), false);
}

void Notices::show(const QString& text, bool error) {
    emit aboutToShow(caption(), text);
    showMessageBox(boxParent_, caption(), text,
                   error ? QMessageBox::Warning : QMessageBox::Information);
}

} // namespace qk::ui
