/*
 * Paints the book's look onto bars. gradientImage fills an image line by line from gradientLines.
 * tilePicture repeats a picture in logical pixels from the target's corner, clipped to the target.
 * paintBar chooses, in order, the gradient, the tool-bar or window picture, or the main colour,
 * and returns false when none is set.
 */
#include "ui/appearance/look_paint.h"

#include <QPainter>
#include <algorithm>

namespace qk::ui {

QImage gradientImage(int width, int height, const appearance::GradientLook& gradient) {
    if (width <= 0 || height <= 0) return {};
    // Lines 0..H inclusive are drawn; line H lies just outside an image of H lines.
    const std::vector<appearance::Rgb> lines =
        appearance::gradientLines(height, gradient.start, gradient.end, gradient.mode);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const appearance::Rgb& c = lines[static_cast<std::size_t>(y)];
        const QRgb value = qRgb(c.r, c.g, c.b);
        // In Format_RGB32 every scan line is an array of QRgb, so one value can be filled across
        // the row.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row, row + width, value);
    }
    return image;
}

void tilePicture(QPainter* painter, const QRect& target, const QPixmap& picture) {
    if (picture.isNull()) return;
    const qreal ratio = picture.devicePixelRatio();
    // Steps are in logical pixels: a 64-pixel picture at ratio 2 is tiled every 32 units.
    const int w = qRound(picture.width() / ratio), h = qRound(picture.height() / ratio);
    const appearance::TileGrid grid = appearance::tileGrid(target.width(), target.height(), w, h);
    // save/restore confines the added clip to the tiles, and tiles cut at the right and bottom
    // edges do not spill outside the target.
    painter->save();
    painter->setClipRect(target, Qt::IntersectClip);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            painter->drawPixmap(target.left() + c * w, target.top() + r * h, picture);
    painter->restore();
}

bool LookPaint::paintBar(QPainter* painter, const QRect& rect, bool toolbar) const {
    if (rect.isEmpty()) return false;
    if (gradient.on) {
        // The gradient is cached one pixel wide and rebuilt only when the bar height changes;
        // drawImage stretches it across the bar's width.
        if (gradientCache_.height() != rect.height())
            gradientCache_ = gradientImage(1, rect.height(), gradient);
        painter->drawImage(rect, gradientCache_);
        return true;
    }
    const QPixmap& picture = toolbar && !toolbarPicture.isNull() ? toolbarPicture : windowPicture;
    if (!picture.isNull()) {
        tilePicture(painter, rect, picture);
        return true;
    }
    if (!main.isValid()) return false;
    painter->fillRect(rect, main);
    return true;
}

} // namespace qk::ui
