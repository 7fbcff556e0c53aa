#pragma once

#include <QPixmap>

class QWidget;

// What `--screenshot` saves: a window as a desktop shows it, with a caption bar (icon and
// title) above its content, since the offscreen platform and a bare X server draw no frames.
// A second window standing over the first (the reader's login) is drawn over its centre.
namespace qk::ui {

QPixmap framedPicture(QWidget* window);
QPixmap windowPicture(QWidget* window, QWidget* over = nullptr);

} // namespace qk::ui
