/*
 * Adds to the "E书信息" tab a label that mirrors the book-version edit, plus three buttons that act
 * at once on the version-information file in the home folder rather than at OK. "确定修改" stores the
 * tab's settings through the dialog and then writes the file version. "导出" copies the bytes of
 * that file out, storing the tab first when the file cannot be read. "导入" checks a chosen file and
 * copies it over the home file, then makes the dialog's SoftInfoFile and the tab's controls show
 * the new contents.
 */
#include "ui/settings/version_info_tab.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bookexe/version_info.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "ui/settings/settings_dialog.h"

namespace qk::ui {
namespace {

std::filesystem::path softInfoFile(const SettingsDialog& d) {
    return d.context().home / bookexe::kSoftInfoFile;
}

// QString::toStdString yields UTF-8, so the path is built from UTF-8 bytes.
std::filesystem::path localPath(const QString& file) {
    return std::filesystem::path(file.toStdString());
}

} // namespace

VersionInfoTab::VersionInfoTab(SettingsDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    tab_ = dialog.tabIndex(QStringLiteral("E书信息"));
    QFormLayout* form = tab_ < 0 ? nullptr : dialog.tabForm(tab_);
    if (!form) return;
    // The file version of book programs is the book version "21.文件版本".
    auto* fileVersion = new QLabel;
    fileVersion->setObjectName(QStringLiteral("FileVersion"));
    form->addRow(QStringLiteral("文件版本"), fileVersion);
    // The label follows the book-version edit as the user types; when that edit is absent, the
    // label stays empty.
    if (auto* version = dialog.findChild<QLineEdit*>(QStringLiteral("start:572"))) {
        fileVersion->setText(version->text());
        connect(version, &QLineEdit::textChanged, fileVersion, &QLabel::setText);
    }
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 8, 0, 0);
    auto* save = new QPushButton(QStringLiteral("确定修改"));
    save->setObjectName(QStringLiteral("Button9"));
    auto* out = new QPushButton(QStringLiteral("导出"));
    out->setObjectName(QStringLiteral("Button10"));
    auto* in = new QPushButton(QStringLiteral("导入"));
    in->setObjectName(QStringLiteral("Button11"));
    h->addWidget(save);
    h->addWidget(out);
    h->addWidget(in);
    h->addStretch();
    form->addRow(row);
    connect(save, &QPushButton::clicked, this, &VersionInfoTab::saveNow);
    connect(out, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getSaveFileName(&dialog_, QStringLiteral("保存E书信息文件"), QString(),
                                         QStringLiteral("E书信息文件(*.eof)"));
        // A name typed without the extension gets ".eof" appended; the check ignores case, so
        // "a.EOF" is kept as typed.
        if (!file.isEmpty())
            exportTo(file.endsWith(QLatin1String(".eof"), Qt::CaseInsensitive)
                         ? file
                         : file + QStringLiteral(".eof"));
    });
    connect(in, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(&dialog_, QStringLiteral("E书信息文件"), QString(),
                                         QStringLiteral("E书信息文件(*.eof)"));
        if (!file.isEmpty()) importFrom(file);
    });
}

void VersionInfoTab::saveNow() {
    // storeTab has already shown its message when it fails, so this returns without a second one.
    if (!dialog_.storeTab(tab_)) return;
    // The file version is the book version as the dialog shows it now.
    if (auto* version = dialog_.findChild<QLineEdit*>(QStringLiteral("start:572"))) {
        // The shown version is converted to GBK and limited with gbk::cut to 10 before it is
        // written under kFileVersionKey.
        const std::string typed = gbk::cut(gbk::fromUtf8(version->text().toStdString()), 10);
        // A failed write shows its message and skips the success notice.
        if (Status st = dialog_.versionInfo()->write({{appearance::kFileVersionKey, typed}}); !st) {
            dialog_.message(QString::fromStdString(st.message()));
            return;
        }
    }
    // Also reached when the version edit is absent; in that case only the tab's settings were
    // stored.
    dialog_.message(QStringLiteral("设置成功!"));
}

bool VersionInfoTab::exportTo(const QString& file) {
    std::string bytes;
    // An unreadable file is treated as nothing stored yet.
    if (!fileutil::readFile(softInfoFile(dialog_), bytes)) {
        // Nothing stored yet: the shown values are written first.
        if (!dialog_.storeTab(tab_) || !fileutil::readFile(softInfoFile(dialog_), bytes))
            return false;
    }
    // Only write errors show a message here; a failed store or re-read above returns false without
    // one from this method.
    if (Status st = fileutil::writeFileAtomic(localPath(file), bytes); !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    return true;
}

bool VersionInfoTab::importFrom(const QString& file) {
    const std::filesystem::path source = localPath(file);
    std::string bytes;
    // The format check and the read must both pass; either failure gives the same message, naming
    // the file.
    if (!bookexe::isSoftInfoFile(source) || !fileutil::readFile(source, bytes)) {
        dialog_.message(QStringLiteral("不是E书信息文件: ") + file);
        return false;
    }
    if (Status st = fileutil::writeFileAtomic(softInfoFile(dialog_), bytes); !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    // Both the in-memory version information and the tab's controls are refreshed from the new
    // file, so neither keeps the values of the replaced file.
    dialog_.versionInfo()->reload();
    dialog_.reloadTab(tab_);
    return true;
}

} // namespace qk::ui
