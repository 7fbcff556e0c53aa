/*
 * Builds the set-password dialog and the area that wires it into the Edit menu and into the
 * content area's reading check. N178Click opens the dialog without blocking. The dialog's OK
 * button goes through ColorButton20Click, which passes the old password, the new password and its
 * confirmation, as GBK, to the store library and reports the outcome. mayOpen is installed as the
 * content area's password check. It finds the protecting entry and accepts a matching remembered
 * verifier; otherwise it asks the user, or a test prompt, and may remember a right answer.
 */
#include "ui/password/password_area.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "catalog/catalog_book.h"
#include "store/password/entry_password.h"
#include "store/password/password_block.h"
#include "store/password/remembered_password.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/content/content_area.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace st = store;

// Only Cancel is connected here, to reject. Accepting on OK is left to the owner of the dialog, as
// N178Click arranges.
PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Panel_mm"));
    setWindowTitle(tr8(st::pwtext::kSetCommand));
    auto* form = new QFormLayout(this);
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        // Each field hides its text and is capped at kPasswordMaxBytes characters.
        e->setMaxLength(static_cast<int>(st::kPasswordMaxBytes));
        return e;
    };
    old_ = field("Edit_oldmm");
    new_ = field("Edit_newmm");
    confirm_ = field("Edit_newmm2");
    form->addRow(tr8("旧密码"), old_);
    form->addRow(tr8("新密码"), new_);
    form->addRow(tr8("确认新密码"), confirm_);
    inherit_ = new QCheckBox(tr8(st::pwtext::kInherit), this);
    inherit_->setObjectName(QStringLiteral("CheckBox_mmzml"));
    saveToFile_ = new QCheckBox(tr8(st::pwtext::kSaveToFile), this);
    saveToFile_->setObjectName(QStringLiteral("CheckBox_mmfile"));
    form->addRow(inherit_);
    form->addRow(saveToFile_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr8("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ColorButton20"));
    buttons->addButton(tr8("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

PasswordArea::PasswordArea(WindowParts parts) : QObject(parts.window), parts_(std::move(parts)) {
    set_ = new QAction(tr8(st::pwtext::kSetCommand), this);
    set_->setObjectName(QStringLiteral("N178"));
    connect(set_, &QAction::triggered, this, &PasswordArea::N178Click);
    // parts_.menu finds the EditMenu or makes it, so this works whether or not the window built
    // that menu earlier.
    parts_.menu(QStringLiteral("EditMenu"), tr8("编辑(&E)"))->addAction(set_);
    // The book-wide open and edit passwords have no behaviour, so they are not offered.
    parts_.content->setPasswordCheck(
        [this](const catalog::CatalogNode& node) { return mayOpen(node); });
}

void PasswordArea::N178Click() {
    catalog::CatalogBook* book = parts_.session->book();
    // Without a book, entries or a current entry, the user gets an information box. Without
    // authoring rights, the command does nothing and shows no message.
    if (!book || book->tree.empty() || !parts_.session->currentNode()) {
        QMessageBox::information(parts_.window, parts_.window->windowTitle(),
                                 tr8(st::pwtext::kNoCatalog));
        return;
    }
    if (!authoring(parts_)) return;
    auto* dialog = new PasswordDialog(parts_.window);
    // WA_DeleteOnClose frees the dialog once it closes, so each use of the command starts with
    // empty fields.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ColorButton20"));
    // The OK click accepts only when ColorButton20Click returns true, so a refused change keeps
    // the dialog open with what was typed.
    connect(ok, &QPushButton::clicked, dialog, [this, dialog] {
        if (ColorButton20Click(*dialog)) dialog->accept();
    });
    // panelOpened is emitted before open(), so receivers get the dialog before it appears.
    emit panelOpened(dialog);
    dialog->open();
}

bool PasswordArea::ColorButton20Click(PasswordDialog& dialog) {
    catalog::CatalogBook* book = bookForEditing(parts_);
    catalog::CatalogNode* node = parts_.session->currentNode();
    // If the book can no longer be edited, its edits could not be stored, or there is no current
    // entry, returning true lets the panel close with nothing changed.
    if (!book || !node) return true;
    st::PasswordChange change;
    change.oldPassword = toGbk(dialog.oldPassword()->text());
    change.newPassword = toGbk(dialog.newPassword()->text());
    change.confirmation = toGbk(dialog.confirmation()->text());
    change.inherit = dialog.inherit()->isChecked();
    change.saveToFile = dialog.saveToFile()->isChecked();
    // kListFile is placed inside the open book's working folder.
    change.listFile = parts_.session->folder() / st::pwtext::kListFile;
    const st::PasswordChangeResult r = st::setEntryPassword(*book, *node, change);
    // A deferred code is posted through notices when one is given and notices exist. Otherwise the
    // result text is shown in a box over the dialog.
    if (r.deferredCode && parts_.notices) {
        parts_.notices->postMessage(r.deferredCode);
    } else {
        QMessageBox::information(&dialog, parts_.window->windowTitle(),
                                 QString::fromStdString(r.message));
    }
    // A mismatch keeps the panel open; a wrong old password closes it, as nothing changed.
    return r.kind != st::PasswordChangeResult::Kind::mismatch;
}

bool PasswordArea::mayOpen(const catalog::CatalogNode& node) {
    // When protectingEntry finds no entry, the selected entry opens without a question.
    const catalog::CatalogNode* guard = st::protectingEntry(node);
    if (!guard) return true;
    const auto block = guard->record().passwordBlock();
    // When the folders are known, the remembered-password file may hold a verifier that matches
    // the guarding block, which skips the question.
    const auto remembered =
        parts_.folders ? st::getreadmm(rememberedPasswordFile(*parts_.folders)) : std::nullopt;
    if (remembered && st::verifierMatches(block, *remembered)) return true;
    std::optional<Answer> answer;
    // A test prompt replaces both dialogs. Otherwise the user types the password and is then asked
    // whether to remember it.
    if (prompt_) {
        answer = prompt_(fromGbk(node.name()));
    } else {
        bool ok = false;
        const QString text = QInputDialog::getText(
            parts_.window, fromGbk(node.name()), tr8("请输入密码:"), QLineEdit::Password, {}, &ok);
        // Cancelling the password dialog leaves answer empty, which refuses opening without the
        // wrong-password notice.
        if (ok) {
            const bool remember = QMessageBox::question(parts_.window, parts_.window->windowTitle(),
                                                        tr8("是否记住密码?")) == QMessageBox::Yes;
            answer = Answer{text, remember};
        }
    }
    if (!answer) return false;
    // The answer is compared as GBK against the guarding entry's block, which may belong to a
    // different entry than the selected one.
    if (!st::blockMatches(block, toGbk(answer->password))) {
        if (parts_.notices) parts_.notices->postMessage(st::kWrongPasswordMessage);
        return false;
    }
    // Remembering needs both the user's choice and a verifier from the block. If the block yields
    // none, opening still succeeds and nothing is saved.
    if (answer->remember && parts_.folders)
        if (auto v = st::blockVerifier(block))
            st::savereadmm(rememberedPasswordFile(*parts_.folders), *v);
    return true;
}

} // namespace qk::ui
