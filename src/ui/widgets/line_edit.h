#pragma once

#include <QLineEdit>

namespace qk::ui {

// An edit box named for the language file, with the record field's length limit.
inline QLineEdit* namedLineEdit(QWidget* parent, const char* name, int maxLength,
                                bool masked = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace qk::ui
