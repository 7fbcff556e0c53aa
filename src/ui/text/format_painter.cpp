/*
 * A format painter for a text edit. Checking the toggle action captures the character format at
 * the cursor, cut down to font, size, colour and style. While the action stays checked, each
 * left-button release over the view merges that format into the current selection. The action
 * stays checked until the user unchecks it.
 */
#include "ui/text/format_painter.h"

#include <QAction>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

namespace qk::ui {

FormatPainter::FormatPainter(QTextEdit* edit, QAction* toggle, QObject* parent)
    : QObject(parent), edit_(edit), toggle_(toggle) {
    toggle_->setCheckable(true);
    // Only checking the action captures; unchecking keeps the last captured format.
    connect(toggle_, &QAction::toggled, this, [this](bool down) {
        if (down) capture();
    });
    edit_->viewport()->installEventFilter(this);
}

void FormatPainter::capture() {
    const QTextCharFormat at = edit_->textCursor().charFormat();
    QTextCharFormat f;
    // Only what the painter carries: font name, size, colour and style.
    f.setFontFamilies(at.font().families());
    // A size of 0 means the text has no size of its own, so the document's default font size is
    // taken.
    if (at.fontPointSize() > 0)
        f.setFontPointSize(at.fontPointSize());
    else
        f.setFontPointSize(edit_->document()->defaultFont().pointSizeF());
    // Text without its own colour takes the view's text colour, so the painted text looks the same
    // as the source.
    f.setForeground(at.foreground().style() == Qt::NoBrush ? QBrush(edit_->palette().text())
                                                           : at.foreground());
    // The weight is reduced to bold or normal; for example, a weight above bold still becomes
    // bold.
    f.setFontWeight(at.fontWeight() >= QFont::Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(at.fontItalic());
    f.setFontUnderline(at.fontUnderline());
    f.setFontStrikeOut(at.fontStrikeOut());
    format_ = f;
}

bool FormatPainter::applyToSelection() {
    QTextCursor c = edit_->textCursor();
    // False when nothing is selected, or when nothing has been captured yet.
    if (!c.hasSelection() || format_.properties().isEmpty()) return false;
    c.mergeCharFormat(format_);
    return true;
}

bool FormatPainter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && toggle_->isChecked()) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The selection is complete by the time the button comes up.
        if (me->button() == Qt::LeftButton) applyToSelection();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qk::ui
