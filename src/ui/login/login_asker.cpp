/*
 * Shows the asker's messages and Yes/No questions as modal boxes with the stored caption, over the
 * stored parent.
 */
#include "ui/login/login_asker.h"

#include "ui/app/message_box.h"

namespace qk::ui {

void BoxLoginAsker::inform(const QString& text) {
    showMessageBox(parent_, caption_, text);
}

bool BoxLoginAsker::askYesNo(const QString& text) {
    return askQuestion(parent_, caption_, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace qk::ui
