/*
 * Builds the screenshot picture. framedPicture grabs a widget and stacks a painted caption strip
 * (icon and elided title) above its content. windowPicture paints a second window's framed
 * picture, when that window is visible, centred over the first.
 */
#include "ui/app/window_picture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace qk::ui {

namespace {
constexpr int kPad = 4;
}

QPixmap framedPicture(QWidget* window) {
    const QPixmap content = window->grab();
    const QFontMetrics metrics(window->font());
    // The strip is one text line tall plus kPad above and below, so the icon square is exactly one
    // line high.
    const int bar = metrics.height() + 2 * kPad;
    QPixmap out(content.width(), content.height() + bar);
    out.setDevicePixelRatio(content.devicePixelRatio());
    out.fill(window->palette().color(QPalette::Dark));
    QPainter p(&out);
    int x = kPad;
    const QIcon icon = window->windowIcon();
    if (!icon.isNull()) {
        const int side = bar - 2 * kPad;
        p.drawPixmap(x, kPad, icon.pixmap(side, side));
        x += side + kPad;
    }
    p.setPen(window->palette().color(QPalette::BrightText));
    p.setFont(window->font());
    p.drawText(QRect(x, 0, content.width() - x - kPad, bar), Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(window->windowTitle(), Qt::ElideRight, content.width() - x));
    p.drawPixmap(0, bar, content);
    return out;
}

QPixmap windowPicture(QWidget* window, QWidget* over) {
    QPixmap out = framedPicture(window);
    if (!over || !over->isVisible()) return out;
    const QPixmap top = framedPicture(over);
    QPainter p(&out);
    const QSize size = out.deviceIndependentSize().toSize();
    const QSize topSize = top.deviceIndependentSize().toSize();
    // Centring works in device-independent sizes, the units the painter uses once the pixel ratio
    // is set; for example, 300×200 over 800×600 lands at (250, 200).
    p.drawPixmap((size.width() - topSize.width()) / 2, (size.height() - topSize.height()) / 2, top);
    return out;
}

} // namespace qk::ui
