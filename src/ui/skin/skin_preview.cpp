/*
 * A fixed-size miniature window painted with a skin's frame, for picking a skin without restyling
 * any real window. `showSkin` reads a built-in pack skin into a temporary folder, or a custom skin
 * file, and hands the pictures to `take`, which decodes them and works out the metrics as
 * SkinFrame does. `paintEvent` lays the pictures out with the same frame layout and draws them, or
 * only a plain outline when nothing could be read.
 */
#include "ui/skin/skin_preview.h"

#include <QPainter>
#include <QTemporaryDir>

#include "bookexe/program_file.h"
#include "online/skin_package.h"
#include "packing/pack_keys.h"

namespace qk::ui {

namespace {

QRect toQRect(const appearance::Rect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

} // namespace

SkinPreview::SkinPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SkinPreview"));
    // A fixed 220x120 size, so the frame layout always works on the same area.
    setFixedSize(220, 120);
}

void SkinPreview::showSkin(int number, const std::filesystem::path& programFile,
                           const std::filesystem::path& customSkinFile) {
    // Reset first, so any failure below shows the plain miniature.
    shown_ = false;
    online::SkinPictures skin;
    if (number >= 1 && number <= online::kPackSkins) {
        // Pack pictures are unpacked into a temporary folder that is deleted when `temp` goes out
        // of scope.
        QTemporaryDir temp;
        bookexe::FileSpan pack;
        if (temp.isValid() && bookexe::findSkinPack(programFile, pack) &&
            online::readPackSkin(programFile, pack.offset, number, temp.path().toStdString(),
                                 pack::kDefaultBookKeys, skin))
            shown_ = take(skin);
    } else if (number == online::kCustomSkin && !customSkinFile.empty() &&
               online::readCustomSkin(customSkinFile, skin)) {
        shown_ = take(skin);
    }
    update();
}

bool SkinPreview::take(const online::SkinPictures& skin) {
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        // Each slot is cleared before decoding; when this returns false, later slots still hold
        // the older skin, but `shown_` stays false.
        pictures_[i] = QPixmap();
        const std::string& bytes = skin.pictures[i];
        if (!bytes.empty())
            pictures_[i].loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                      static_cast<uint>(bytes.size()));
        if (pictures_[i].isNull() && !(skin.custom && i >= 6 && i <= 8)) return false;
    }
    // As in the real frame, only a pack skin's close button is drawn centred.
    centreClose_ = !skin.custom;
    if (skin.custom) {
        metrics_ = skin.metrics;
    } else {
        std::array<appearance::Rect, 3> sizes{};
        for (std::size_t i = 0; i < 3; ++i)
            sizes[i] = {0, 0, pictures_[6 + i].width(), pictures_[6 + i].height()};
        metrics_ = appearance::packSkinMetrics(skin.metricSlots, sizes);
    }
    return true;
}

void SkinPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    if (!shown_) {
        // With no skin, the miniature is just an outline in the palette's mid colour.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    appearance::FrameSizes sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = {0, 0, pictures_[i].width(), pictures_[i].height()};
    const appearance::FrameLayout f = appearance::layoutFrame(sizes, width(), height());
    p.fillRect(toQRect(f.content), palette().color(QPalette::Base));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The buttons (6 to 8) are skipped here, and picture 6 (index 5) fills the block rectangle.
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 10u})
        p.drawPixmap(toQRect(i == 5 ? f.block : f.pictures[i]), pictures_[i]);
    for (std::size_t i = 0; i < 3; ++i) {
        // Button rectangles are relative to the block, so they are moved by the block's top-left
        // corner.
        const QRect r = toQRect(metrics_.buttons[i]).translated(f.block.left, f.block.top);
        const QPixmap& pm = pictures_[6 + i];
        if (pm.isNull()) continue;
        if (i == 2 && centreClose_)
            p.drawPixmap(r.left() + (r.width() - pm.width()) / 2,
                         r.top() + (r.height() - pm.height()) / 2, pm);
        else
            p.drawPixmap(r, pm);
    }
    const std::uint32_t c = metrics_.titleColor;
    // Low byte red, next green, third blue, as in SkinFrame.
    p.setPen(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                    static_cast<int>((c >> 16) & 0xFF)));
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    // The text shown is the widget's own window title, in a band 20 pixels tall.
    p.drawText(QRect(f.title.left, metrics_.titleTop, f.title.width, 20),
               Qt::AlignHCenter | Qt::AlignTop, windowTitle());
}

} // namespace qk::ui
