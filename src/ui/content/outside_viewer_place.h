#pragma once

#include <QRect>

class QWidget;

namespace qk::ui {

// Where an outside viewer's window goes: beside the catalog, below the top of `contentArea`,
// to the screen's right and bottom edges (view::outsideViewerRect on the window's geometry).
QRect outsideViewerPlace(const QWidget& contentArea);

} // namespace qk::ui
