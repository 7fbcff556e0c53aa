/*
 * Collects what registering a new book program needs: the chosen program file, the version read
 * from that file, the last download address (read-only) and a password. The OK button only emits
 * Button2Click. The receiver then reads program() and password() from the open dialog.
 */
#include "ui/bookexe/version_dialog.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bookexe/program_file.h"
#include "ui/app/gbk_text.h"
#include "ui/bookexe/exe_texts.h"

namespace qk::ui {

VersionDialog::VersionDialog(const QString& lastAddress, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(exetexts::registerCaption());
    auto* form = new QFormLayout(this);
    auto* pick = new QHBoxLayout;
    program_ = new QLineEdit(this);
    program_->setObjectName(QStringLiteral("Edit_program"));
    program_->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    pick->addWidget(program_, 1);
    pick->addWidget(browse);
    form->addRow(exetexts::newProgram(), pick);
    version_ = new QLineEdit(this);
    version_->setObjectName(QStringLiteral("Edit1"));
    // Disabled because it only shows the version that chooseProgram reads from the picked file;
    // the user never types it.
    version_->setEnabled(false);
    form->addRow(exetexts::softVersion(), version_);
    auto* address = new QLineEdit(lastAddress, this);
    address->setObjectName(QStringLiteral("Edit2"));
    address->setReadOnly(true);
    form->addRow(exetexts::downloadAddress(), address);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("Edit_password"));
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(exetexts::password(), password_);
    auto* note = new QLabel(exetexts::registerNote(), this);
    note->setObjectName(QStringLiteral("Label3"));
    form->addRow(note);
    auto* ok = new QPushButton(exetexts::registerButton(), this);
    ok->setObjectName(QStringLiteral("Button2"));
    form->addRow(ok);
    connect(browse, &QPushButton::clicked, this, &VersionDialog::chooseProgram);
    connect(ok, &QPushButton::clicked, this, &VersionDialog::Button2Click);
}

std::filesystem::path VersionDialog::program() const {
    return program_->text().toStdString();
}

QString VersionDialog::password() const {
    return password_->text();
}

void VersionDialog::chooseProgram() {
    const QString file = QFileDialog::getOpenFileName(this, exetexts::newProgram());
    // Cancelling the file dialog keeps the previous choice and its version.
    if (file.isEmpty()) return;
    program_->setText(file);
    bookexe::ProgramInfo info;
    // A version appears only when the file's program info is read and it carries a book. Any other
    // file clears the field, so a version from an earlier pick never stays beside a new file name.
    if (bookexe::readProgramInfo(file.toStdString(), info) && info.hasBook)
        version_->setText(fromGbk(info.fields.version));
    else
        version_->clear();
}

} // namespace qk::ui
