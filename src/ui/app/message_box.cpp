/*
 * Modal box helpers that always show their text as plain text. They set distinct object names for
 * notices and questions.
 */
#include "ui/app/message_box.h"

namespace qk::ui {

void showMessageBox(QWidget* parent, const QString& caption, const QString& text,
                    QMessageBox::Icon icon) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("NoticeBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QMessageBox::StandardButton askQuestion(QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Question, caption, text, buttons, parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.setTextFormat(Qt::PlainText);
    // Escape picks Cancel when it is offered, otherwise No. With neither button, Qt's own escape
    // handling applies.
    if (buttons.testFlag(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.testFlag(QMessageBox::No))
        box.setEscapeButton(QMessageBox::No);
    // `exec` returns the pressed standard button's value, cast back to its enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace qk::ui
