#pragma once

#include <QMessageBox>
#include <QString>

// Message boxes of the program. Texts are always shown as plain text: they may come from the
// language file or from a server, and must not be read as markup.
namespace qk::ui {

// A modal box with one OK button.
void showMessageBox(QWidget* parent, const QString& caption, const QString& text,
                    QMessageBox::Icon icon = QMessageBox::Information);

// A modal question; returns the button pressed (Escape gives the last of `buttons`' escape
// choice: No, or Cancel when offered).
QMessageBox::StandardButton askQuestion(QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons);

} // namespace qk::ui
