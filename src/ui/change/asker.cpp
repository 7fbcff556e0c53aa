/*
 * Shows the change tracking's questions and notices as modal message boxes with the stored
 * caption, and maps the pressed button back to an Answer.
 */
#include "ui/change/asker.h"

#include "ui/app/message_box.h"

namespace qk::ui {

Answer BoxAsker::ask(const QString& text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    switch (askQuestion(parent_, caption_, text, buttons)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Any other result counts as Cancel when Cancel was offered, and as No otherwise.
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

void BoxAsker::inform(const QString& text) {
    showMessageBox(parent_, caption_, text);
}

} // namespace qk::ui
