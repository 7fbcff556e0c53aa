#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include "appearance/window_look.h"

class QPainter;
class QTabBar;

// The window's interior look as the painters use it: the colours of the book's settings and
// the loaded background pictures. The window look area fills it; the menus, tool bars, panels
// and catalog tabs paint from it.
namespace qk::ui {

struct LookPaint {
    bool menusDrawn = true; // off with "27.不进行菜单色处理"
    QColor main, button, menuBackground, menuSelectedBackground, menuText, menuSelectedText;
    QPixmap toolbarPicture; // `loadbtlimg`
    QPixmap windowPicture;  // `loadbkimg`: the background source, also of the catalog tabs
    appearance::GradientLook gradient;
    QPointer<QTabBar> catalogTabs;

    // The tool-bar fill: the gradient when on, else the tool-bar picture, else the window
    // picture, tiled from the bar's corner; `toolbar` false for bars that only take the window
    // picture. False when nothing of the book's is to be painted.
    bool paintBar(QPainter* painter, const QRect& rect, bool toolbar) const;

private:
    mutable QImage gradientCache_;
};

// `pppicture`: the picture drawn at (c·w, r·h) from the target's corner for the rows and
// columns of the tiling rule, clipped to the target.
void tilePicture(QPainter* painter, const QRect& target, const QPixmap& picture);

// `setimagecolor`: the gradient drawn line by line into an image `height` lines high.
QImage gradientImage(int width, int height, const appearance::GradientLook& gradient);

} // namespace qk::ui
