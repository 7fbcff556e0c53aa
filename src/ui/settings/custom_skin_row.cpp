#include "ui/settings/custom_skin_row.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "appearance/custom_skin_choice.h"
#include "shell/gbk.h"
#include "ui/settings/settings_dialog.h"

namespace qk::ui {
namespace {

constexpr int kCustomSkin = 20;

std::filesystem::path inipzOf(const SettingsDialog& d) {
    return d.context().userSettings / "inipz.ini";
}

QImage picture(const std::filesystem::path& pf, int n) {
    return QImage(QString::fromStdString(appearance::customSkinPicture(pf, n).string()));
}

} // namespace

CustomSkinRow::CustomSkinRow(SettingsDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    const int tab = dialog.tabIndex(QStringLiteral("图片及皮肤设置"));
    QFormLayout* form = tab < 0 ? nullptr : dialog.tabForm(tab);
    if (!form) return;
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("pfname"));
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("pfpreview"));
    preview_->setFixedSize(120, 72);
    preview_->setFrameShape(QFrame::StyledPanel);
    auto* browse = new QPushButton(QStringLiteral("浏览"));
    browse->setObjectName(QStringLiteral("Button12"));
    h->addWidget(name_, 1);
    h->addWidget(preview_);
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
        if (!file.isEmpty()) choose(file);
    });
    auto* skins = dialog.findChild<QComboBox*>(QStringLiteral("display:1040"));
    if (skins && skins->currentData().toInt() == kCustomSkin)
        if (auto kept = appearance::customSkinChoice(inipzOf(dialog_)))
            show(kept->file, QString::fromStdString(gbk::toUtf8(kept->nameGbk)));
}

bool CustomSkinRow::choose(const QString& pfFile) {
    appearance::CustomSkinChoice chosen;
    if (Status st = appearance::chooseCustomSkin(
            inipzOf(dialog_), std::filesystem::path(pfFile.toStdString()), &chosen);
        !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    if (auto* skins = dialog_.findChild<QComboBox*>(QStringLiteral("display:1040")))
        skins->setCurrentIndex(skins->findData(kCustomSkin));
    show(chosen.file, QString::fromStdString(gbk::toUtf8(chosen.nameGbk)));
    return true;
}

void CustomSkinRow::show(const std::filesystem::path& pf, const QString& name) {
    name_->setText(name.isEmpty() ? QString::fromStdString(pf.filename().string()) : name);
    preview_->setPixmap(framePreview(pf, preview_->size()));
}

QPixmap CustomSkinRow::framePreview(const std::filesystem::path& pf, QSize size) {
    QPixmap out(size);
    out.fill(Qt::white);
    QPainter p(&out);
    const int W = size.width(), H = size.height();
    const QImage tl = picture(pf, 1), top = picture(pf, 2), left = picture(pf, 3),
                 right = picture(pf, 4), bottom = picture(pf, 5), tr = picture(pf, 6),
                 bl = picture(pf, 10), br = picture(pf, 11);
    // The frame layout of the window, at preview size.
    const int topH = tl.height(), botTop = H - bl.height();
    p.drawImage(0, 0, tl);
    p.drawImage(QRect(tl.width(), 0, std::max(0, W - tl.width() - tr.width()), topH), top);
    p.drawImage(W - tr.width(), 0, tr);
    p.drawImage(QRect(0, topH, left.width(), std::max(0, botTop - topH)), left);
    p.drawImage(QRect(W - right.width(), topH, right.width(), std::max(0, botTop - topH)), right);
    p.drawImage(0, botTop, bl);
    p.drawImage(
        QRect(bl.width(), botTop, std::max(0, W - bl.width() - br.width()), bottom.height()),
        bottom);
    p.drawImage(W - br.width(), H - br.height(), br);
    return out;
}

} // namespace qk::ui
