/*
 * Builds the settings dialog's "关于" tab: header and logo picture rows with browse and delete
 * buttons, a rich-text box for other information, and save, preview, export and import buttons. A
 * chosen or deleted picture is stored into the book folder at once. The text is written as RTF
 * only on save, export or the dialog's OK step. The folder last used by each picture's browse
 * dialog is remembered in an ini file under "wspic". Import replaces the folder's about data, then
 * reloads the dialog's fields for this tab and the tab's own pictures and text.
 */
#include "ui/settings/about_tab.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "ui/settings/settings_dialog.h"
#include "ui/text/rich_text_document.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"

namespace qk::ui {
namespace {

using appearance::AboutPicture;

// Both helpers convert through std::string, so each one is the other's inverse.
QString pathText(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}
std::filesystem::path localPath(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

const char* const kHeaderFilter =
    "All (*.jpg *.gif *.bmp);;JPEG图 (*.jpg);;GIF图 (*.gif);;BMP位图 (*.bmp *.BMP)";
// Same filter as the header's, with .ico added for the logo.
const char* const kLogoFilter = "All (*.jpg *.gif *.bmp *.ico);;ico图 (*.ico);;JPEG图 (*.jpg);;"
                                "GIF图 (*.gif);;BMP位图 (*.bmp *.BMP)";

} // namespace

AboutTab::AboutTab(SettingsDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    tab_ = dialog.tabIndex(QStringLiteral("关于"));
    QFormLayout* form = tab_ < 0 ? nullptr : dialog.tabForm(tab_);
    // With no "关于" tab or no form for it, the constructor returns before any widget is made, and
    // no apply step is registered.
    if (!form) return;

    auto pictureRow = [&](AboutPicture which, const QString& caption, QLabel*& shown,
                          const char* filter, const QString& name) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        shown = new QLabel;
        shown->setObjectName(name);
        shown->setFrameShape(QFrame::StyledPanel);
        // The header is shown at half its stated 450×80 size, 225×40; the logo at 32×32. Scaled
        // contents stretch the picture to fill the label.
        shown->setFixedSize(which == AboutPicture::Header ? QSize(225, 40) : QSize(32, 32));
        shown->setScaledContents(true);
        auto* browse = new QPushButton(QStringLiteral("浏览"));
        auto* remove = new QPushButton(QStringLiteral("删除"));
        h->addWidget(shown);
        h->addWidget(browse);
        h->addWidget(remove);
        h->addStretch();
        form->addRow(caption, row);
        connect(browse, &QPushButton::clicked, this, [this, which, filter] {
            // The dialog opens where this picture key last browsed, stored GBK-encoded and
            // converted to UTF-8. The new choice is written back before the picture is stored, so
            // it is remembered even when storing fails.
            const std::filesystem::path remember =
                settingsfiles::saveinifile(dialog_.context().bookFolder);
            const char* key = which == AboutPicture::Header ? "aboutpic1" : "aboutpic2";
            const QString file = QFileDialog::getOpenFileName(
                &dialog_, QStringLiteral("选择图片"),
                QString::fromStdString(gbk::toUtf8(readinifile(remember, "wspic", key))),
                QString::fromUtf8(filter));
            if (file.isEmpty()) return;
            writeinifile(remember, "wspic", key, gbk::fromUtf8(file.toStdString()));
            choosePicture(which, file);
        });
        connect(remove, &QPushButton::clicked, this, [this, which] { deletePicture(which); });
    };
    pictureRow(AboutPicture::Header, QStringLiteral("背景图片(450*80)"), header_, kHeaderFilter,
               QStringLiteral("aboutpic1"));
    pictureRow(AboutPicture::Logo, QStringLiteral("标志(32*32)"), logo_, kLogoFilter,
               QStringLiteral("aboutpic2"));

    text_ = new QTextEdit;
    text_->setObjectName(QStringLiteral("memotxt"));
    text_->setMinimumHeight(110);
    form->addRow(QStringLiteral("其它信息"), text_);

    auto* buttons = new QWidget;
    auto* h = new QHBoxLayout(buttons);
    h->setContentsMargins(0, 6, 0, 0);
    const struct {
        const char* text;
        const char* name;
    } kButtons[] = {
        {"保存", "Button13"}, {"预览", "Button14"}, {"导出", "Button15"}, {"导入", "Button16"}};
    // The buttons are made in the order save, preview, export, import; the connects below index
    // made[] in that order.
    QPushButton* made[4];
    for (int i = 0; i < 4; ++i) {
        made[i] = new QPushButton(QString::fromUtf8(kButtons[i].text));
        made[i]->setObjectName(QString::fromLatin1(kButtons[i].name));
        h->addWidget(made[i]);
    }
    h->addStretch();
    form->addRow(buttons);
    connect(made[0], &QPushButton::clicked, this, &AboutTab::save);
    connect(made[1], &QPushButton::clicked, this, [this] { preview(); });
    connect(made[2], &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(
            &dialog_, QStringLiteral("保存关于信息"), QString(), QStringLiteral("关于信息(*.abt)"));
        if (file.isEmpty()) return;
        // ".abt" is appended unless the name already ends with it in any case: "info" becomes
        // "info.abt", while "INFO.ABT" stays as it is.
        exportTo(file.endsWith(QLatin1String(".abt"), Qt::CaseInsensitive)
                     ? file
                     : file + QStringLiteral(".abt"));
    });
    connect(made[3], &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            &dialog_, QStringLiteral("关于信息文件"), QString(), QStringLiteral("关于信息(*.abt)"));
        if (!file.isEmpty()) importFrom(file);
    });
    // OK keeps the other information as well.
    dialog.addApplyStep([this] { return !text_->document()->isModified() || saveText(); });
    load();
}

void AboutTab::load() {
    showPicture(AboutPicture::Header);
    showPicture(AboutPicture::Logo);
    std::string bytes;
    rtf::Document doc;
    if (fileutil::readFile(appearance::aboutTextFile(dialog_.context().bookFolder), bytes) &&
        rtf::readRtf(bytes, doc))
        toTextDocument(doc, *text_->document());
    else
        text_->clear();
    // The flag is cleared last so freshly loaded text does not count as an edit for the OK step. A
    // missing or unreadable file leaves the box empty.
    text_->document()->setModified(false);
}

void AboutTab::showPicture(AboutPicture which) {
    QLabel* shown = which == AboutPicture::Header ? header_ : logo_;
    const std::filesystem::path file =
        appearance::aboutPicture(dialog_.context().bookFolder, which);
    // An empty path clears the label's picture.
    shown->setPixmap(file.empty() ? QPixmap() : QPixmap(pathText(file)));
}

bool AboutTab::choosePicture(AboutPicture which, const QString& file) {
    if (Status st =
            appearance::storeAboutPicture(dialog_.context().bookFolder, which, localPath(file));
        !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    showPicture(which);
    return true;
}

void AboutTab::deletePicture(AboutPicture which) {
    appearance::deleteAboutPicture(dialog_.context().bookFolder, which);
    showPicture(which);
}

bool AboutTab::saveText() {
    // The document is turned into RTF and written atomically after its folder is made. The
    // modified flag is cleared only after a successful write.
    const std::string rtfText = rtf::writeRtf(fromTextDocument(*text_->document()));
    const std::filesystem::path file = appearance::aboutTextFile(dialog_.context().bookFolder);
    fileutil::ensureDir(file.parent_path());
    if (Status st = fileutil::writeFileAtomic(file, rtfText); !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    text_->document()->setModified(false);
    return true;
}

bool AboutTab::save() {
    // The tab's fields are stored first; if that fails, the text is not written.
    return dialog_.storeTab(tab_) && saveText();
}

bool AboutTab::exportTo(const QString& file) {
    // What the tab shows is what goes out.
    if (!save()) return false;
    // Export runs only after save() succeeded, so the exported data matches what is on screen.
    if (Status st = appearance::exportAbout(dialog_.context().bookFolder, localPath(file)); !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    return true;
}

bool AboutTab::importFrom(const QString& file) {
    if (Status st = appearance::importAbout(dialog_.context().bookFolder, localPath(file)); !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    // The dialog's fields for this tab are reloaded before load() refreshes the pictures and text
    // from the imported files.
    dialog_.reloadTab(tab_);
    load();
    return true;
}

QWidget* AboutTab::preview() {
    auto* box = new QDialog(&dialog_);
    box->setObjectName(QStringLiteral("AboutPreview"));
    // The box is modeless and deletes itself on close, so the returned pointer is valid only until
    // it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("关于"));
    auto* v = new QVBoxLayout(box);
    // The preview reuses the pixmaps already in the labels, scaling the header back up to 450×80
    // with its aspect ratio kept.
    if (header_->pixmap().isNull() == false) {
        auto* pic = new QLabel;
        pic->setPixmap(header_->pixmap().scaled(450, 80, Qt::KeepAspectRatio));
        v->addWidget(pic);
    }
    auto* top = new QHBoxLayout;
    if (!logo_->pixmap().isNull()) {
        auto* pic = new QLabel;
        pic->setPixmap(logo_->pixmap().scaled(32, 32, Qt::KeepAspectRatio));
        top->addWidget(pic, 0, Qt::AlignTop);
    }
    QString lines;
    // For each key, the dialog's line edit and the setting definition are looked up by the same
    // name. A line "caption + text" is added only when both exist and the text is not empty.
    for (const char* key : {"bookname", "markname", "telqq", "web", "copyright"}) {
        const QString name = QStringLiteral("db/upset/inipzs[wsabout]") + QLatin1String(key);
        auto* field = dialog_.findChild<QLineEdit*>(name);
        const appearance::SettingDef* d = appearance::findSetting(name.toStdString());
        if (field && d && !field->text().isEmpty())
            lines += QString::fromUtf8(d->caption) + field->text() + QLatin1Char('\n');
    }
    auto* texts = new QLabel(lines.trimmed());
    texts->setTextFormat(Qt::PlainText);
    top->addWidget(texts, 1);
    v->addLayout(top);
    auto* other = new QTextEdit;
    other->setReadOnly(true);
    // The preview shows a clone owned by its read-only view, so later edits in the tab leave an
    // open preview unchanged.
    other->setDocument(text_->document()->clone(other));
    v->addWidget(other);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(ok, &QDialogButtonBox::accepted, box, &QDialog::close);
    v->addWidget(ok);
    box->resize(480, 360);
    box->show();
    return box;
}

} // namespace qk::ui
