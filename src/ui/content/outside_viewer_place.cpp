/*
 * Turns view::outsideViewerRect into a QRect, feeding it the window frame's top-left corner, the
 * content area's offset inside that frame and the screen's size.
 */
#include "ui/content/outside_viewer_place.h"

#include <QScreen>
#include <QWidget>

#include "view/outside_window.h"

namespace qk::ui {

QRect outsideViewerPlace(const QWidget& contentArea) {
    const QRect main = contentArea.window()->frameGeometry();
    const QPoint at = contentArea.mapToGlobal(QPoint(0, 0));
    const QScreen* screen = contentArea.screen();
    // Without a screen, a 1024 by 768 area is used.
    const QRect bounds = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const view::WindowRect r =
        view::outsideViewerRect(main.left(), main.top(), at.x() - main.left(), at.y() - main.top(),
                                bounds.width(), bounds.height());
    return QRect(r.left, r.top, r.width, r.height);
}

} // namespace qk::ui
