/*
 * Adds a "自定义皮肤" row to the software dialog's "图片及皮肤设置" form and ties it to the skin list, the
 * combo named "display:1040". A file picked with "浏览" goes through appearance::chooseCustomSkin,
 * which records it in the user's inipz.ini. On success the list switches to skin 20, and the name
 * label and preview are refreshed. pfFile_ is shared state: it is seeded from the kept choice, set
 * by choose and show, and read by previewCustomSkin on every list change. The constructor needs
 * the dialog's tabs and editors to exist already, because it finds them by tab title and object
 * name.
 */
#include "ui/settings/custom_skin_row.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "appearance/custom_skin_choice.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "ui/settings/settings_dialog.h"
#include "ui/skin/skin_preview.h"

namespace qk::ui {
namespace {

// The data value that the skin list's "自定义皮肤" entry carries.
constexpr int kCustomSkin = 20;

// inipz.ini is kept in the per-user settings folder of the dialog's context, not in the book
// folder.
std::filesystem::path inipzOf(const SettingsDialog& d) {
    return d.context().userSettings / "inipz.ini";
}

} // namespace

CustomSkinRow::CustomSkinRow(SettingsDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    const int tab = dialog.tabIndex(QStringLiteral("图片及皮肤设置"));
    QFormLayout* form = tab < 0 ? nullptr : dialog.tabForm(tab);
    // The book dialog has no such tab, so nothing is added and nothing else is set up.
    if (!form) return;
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("pfname"));
    auto* browse = new QPushButton(QStringLiteral("浏览"));
    browse->setObjectName(QStringLiteral("Button12"));
    h->addWidget(name_, 1);
    h->addWidget(browse);
    // Beside the skin list, where the choice belongs.
    int at = form->rowCount();
    for (int r = 0; r < form->rowCount(); ++r) {
        QLayoutItem* item = form->itemAt(r, QFormLayout::FieldRole);
        if (item && item->widget() &&
            item->widget()->objectName() == QLatin1String("display:1040")) {
            at = r + 1;
            break;
        }
    }
    form->insertRow(at, QStringLiteral("自定义皮肤"), row);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(&dialog_, QStringLiteral("选择自制皮肤"), QString(),
                                         QStringLiteral("青柏皮肤文件(*.pf)"));
        // A cancelled file dialog returns an empty name, which changes nothing.
        if (!file.isEmpty()) choose(file);
    });
    // This is the first SkinPreview in the dialog, the one drawn beside the skin list. It is null
    // when there is none.
    preview_ = dialog.findChild<SkinPreview*>();
    const auto kept = appearance::customSkinChoice(inipzOf(dialog_));
    // A kept choice seeds pfFile_ even when another skin is selected, so switching to skin 20
    // later previews the kept file.
    if (kept) pfFile_ = kept->file;
    auto* skins = dialog.findChild<QComboBox*>(QStringLiteral("display:1040"));
    if (!skins) return;
    // Connected after the list's own preview update, so skin 20 is drawn last.
    connect(skins, &QComboBox::currentIndexChanged, this, [this] { previewCustomSkin(); });
    // The name label is filled at start only when the list already shows skin 20 and a choice is
    // kept.
    if (skins->currentData().toInt() == kCustomSkin && kept)
        show(kept->file, QString::fromStdString(gbk::toUtf8(kept->nameGbk)));
}

// On failure the store's message is shown and pfFile_ keeps its old file.
bool CustomSkinRow::choose(const QString& pfFile) {
    appearance::CustomSkinChoice chosen;
    if (Status st = appearance::chooseCustomSkin(
            inipzOf(dialog_), std::filesystem::path(pfFile.toStdString()), &chosen);
        !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    pfFile_ = chosen.file;
    // Selecting skin 20 fires the list's change signal. Because pfFile_ is already updated, that
    // handler draws the new file, and show then draws it again.
    if (auto* skins = dialog_.findChild<QComboBox*>(QStringLiteral("display:1040")))
        skins->setCurrentIndex(skins->findData(kCustomSkin));
    show(chosen.file, QString::fromStdString(gbk::toUtf8(chosen.nameGbk)));
    return true;
}

void CustomSkinRow::show(const std::filesystem::path& pf, const QString& name) {
    pfFile_ = pf;
    // A skin with an empty name shows its file name instead, for example "mine.pf".
    name_->setText(name.isEmpty() ? QString::fromStdString(pf.filename().string()) : name);
    previewCustomSkin();
}

void CustomSkinRow::previewCustomSkin() {
    auto* skins = dialog_.findChild<QComboBox*>(QStringLiteral("display:1040"));
    // Other skins are drawn by the list's own handler. This one draws only skin 20, from pfFile_.
    if (!preview_ || !skins || skins->currentData().toInt() != kCustomSkin) return;
    preview_->showSkin(kCustomSkin, currentProgramFile(), pfFile_);
}

} // namespace qk::ui
