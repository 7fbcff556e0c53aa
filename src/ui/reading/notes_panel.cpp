/*
 * A floating tool window for editing a book's reading notes as plain text. open loads a file and
 * remembers it. Save writes the text back to that file and hides the pad, close hides it without
 * writing, and export writes the text to a file the user picks. Text is converted from GBK on load
 * and to GBK on write, and any write failure is reported through the failed signal.
 */
#include "ui/reading/notes_panel.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/file_util.h"
#include "ui/app/gbk_text.h"

namespace qk::ui {

NotesPanel::NotesPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel11"));
    setWindowFlag(Qt::Tool);
    setWindowTitle(tr8("读书笔记"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr8("读书笔记"), this));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo2"));
    layout->addWidget(memo_, 1);
    auto* row = new QHBoxLayout;
    // Builds one bottom-row button: its caption, its object name, and a connection of its click to
    // the given member slot.
    auto button = [this, row](const char* text, const char* name, void (NotesPanel::*slot)()) {
        auto* b = new QPushButton(tr8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
    };
    button("保存", "ColorButton17", &NotesPanel::ColorButton17Click);
    button("关闭", "ColorButton18", &NotesPanel::ColorButton18Click);
    button("导出", "ColorButton27", &NotesPanel::ColorButton27Click);
    layout->addLayout(row);
    resize(420, 320);
    // The pad stays hidden until open shows it.
    hide();
}

void NotesPanel::open(const std::filesystem::path& file) {
    // file_ is replaced even when the read fails, so a missing notes file starts empty and is
    // created by the first save.
    file_ = file;
    std::string text;
    // A read failure, such as a missing file, gives an empty memo rather than an error.
    memo_->setPlainText(fileutil::readFile(file, text) ? fromGbk(text) : QString());
    show();
    raise();
    activateWindow();
}

void NotesPanel::ColorButton17Click() {
    // Before any open, file_ is empty, so save only hides the pad.
    if (!file_.empty()) {
        // A failed write sends its status message through failed; the pad hides either way.
        if (Status s = fileutil::writeFileAtomic(file_, toGbk(memo_->toPlainText())); !s)
            emit failed(QString::fromStdString(s.message()));
    }
    hide();
}

void NotesPanel::ColorButton18Click() {
    // Closing keeps the typed text in the memo, but the next open reloads it from the file, so
    // unsaved edits are lost then.
    hide();
}

void NotesPanel::ColorButton27Click() {
    // A chooser set through setExportChooser replaces the save dialog; an empty path, such as a
    // cancelled dialog, exports nothing.
    std::filesystem::path out =
        chooseExport_ ? chooseExport_()
                      : std::filesystem::path(
                            QFileDialog::getSaveFileName(this, tr8("文件另存为"), QString(),
                                                         tr8("文本文件(*.txt) (*.TXT *.txt)"))
                                .toStdString());
    if (out.empty()) return;
    // Exporting neither changes file_ nor hides the pad.
    if (Status s = fileutil::writeFileAtomic(out, toGbk(memo_->toPlainText())); !s)
        emit failed(QString::fromStdString(s.message()));
}

} // namespace qk::ui
