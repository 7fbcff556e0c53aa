/*
 * Paints one frame bitmap and passes the mouse on to its owner. The bitmap is either stretched
 * over the whole rectangle or drawn at its own size, centred on the colour of its top-left pixel.
 * Left-button presses, releases, clicks and double clicks, and every move, go to optional
 * callbacks; a callback left empty means that event does nothing.
 */
#include "ui/skin/frame_picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace qk::ui {

FramePicture::FramePicture(QWidget* parent) : QWidget(parent) {
    // Both drawing paths cover the whole rectangle, so Qt need not clear it before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FramePicture::setPicture(const QPixmap& picture, Fit fit) {
    picture_ = picture;
    fit_ = fit;
    update();
}

void FramePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull()) return;
    if (fit_ == Fit::centre) {
        // The area around a smaller picture takes its corner's colour.
        p.fillRect(rect(), picture_.toImage().pixelColor(0, 0));
        // Example: a 16x16 picture in a 40x20 widget is drawn at (12, 2); a picture larger than
        // the widget gets negative offsets and is cropped evenly on both sides.
        p.drawPixmap((width() - picture_.width()) / 2, (height() - picture_.height()) / 2,
                     picture_);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), picture_);
}

void FramePicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed) pressed(event);
}

void FramePicture::mouseMoveEvent(QMouseEvent* event) {
    // Moves are passed on whatever button is held; the receiver checks for the left button.
    if (moved) moved(event);
}

void FramePicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (released) released(event);
    // `released` runs on every left release, but `clicked` only when the release lands inside the
    // widget, so dragging off a button cancels its click.
    if (clicked && rect().contains(event->position().toPoint())) clicked();
}

void FramePicture::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && doubleClicked) doubleClicked();
}

} // namespace qk::ui
