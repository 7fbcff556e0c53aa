/*
 * An event filter on a text view that swallows the copy and cut keys, including Ctrl+Insert, while
 * the view is read-only and the callback says protection is in force.
 */
#include "ui/text/copy_guard.h"

#include <QKeyEvent>
#include <QTextEdit>

namespace qk::ui {

CopyGuard::CopyGuard(QTextEdit* edit, std::function<bool()> protectedNow, QObject* parent)
    : QObject(parent), edit_(edit), protectedNow_(std::move(protectedNow)) {
    edit_->installEventFilter(this);
}

bool CopyGuard::eventFilter(QObject* watched, QEvent* event) {
    // Both ShortcutOverride and KeyPress are caught, so the keys can reach neither an application
    // shortcut nor the view's own copy.
    if (watched != edit_ ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool copyKey = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
                         (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ControlModifier);
    // With no callback set, nothing is ever blocked.
    if (copyKey && edit_->isReadOnly() && protectedNow_ && protectedNow_()) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qk::ui
