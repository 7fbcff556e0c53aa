/*
 * Shows one picture as a pixmap item in its own graphics scene and zooms by scaling the view's
 * transform, so no zoom re-reads the file. load resets the item, the zoom and the transform before
 * reading. The fit methods derive zoom_ from the viewport and image sizes, and every zoom change
 * passes through applyZoom's clamp. show and hide only emit signals.
 */
#include "ui/content/picture_view.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>

namespace qk::ui {

namespace {
// Pictures in books are small; this keeps a forged header from asking for gigabytes.
constexpr int kAllocationLimitMb = 512;
// zoom_ is kept between 1% and 64 times the picture's size.
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 64.0;
} // namespace

PictureViewWidget::PictureViewWidget(QWidget* parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("picview"));
    scene_ = new QGraphicsScene(this);
    setScene(scene_);
    setAlignment(Qt::AlignCenter);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setBackgroundBrush(palette().window());
}

bool PictureViewWidget::load(const std::filesystem::path& file) {
    scene_->clear();
    // Clearing the scene deletes the old item, so the pointer is dropped before anything can use
    // it.
    item_ = nullptr;
    zoom_ = 1.0;
    resetTransform();
    QImageReader reader(QString::fromStdString(file.string()));
    // Honours the picture's orientation tag, so a rotated camera photo shows upright.
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    QImage image = reader.read();
    if (image.isNull()) return false;
    item_ = scene_->addPixmap(QPixmap::fromImage(image));
    item_->setTransformationMode(Qt::SmoothTransformation);
    scene_->setSceneRect(item_->boundingRect());
    return true;
}

void PictureViewWidget::applyZoom() {
    zoom_ = std::clamp(zoom_, kMinZoom, kMaxZoom);
    setTransform(QTransform::fromScale(zoom_, zoom_));
}

void PictureViewWidget::fitWhole() {
    if (!item_ || imageWidth() <= 0 || imageHeight() <= 0) return;
    // The smaller ratio fits both sides: a 2000 by 1000 picture in an 800 by 600 viewport gets
    // min(0.4, 0.6) = 0.4.
    zoom_ = std::min(double(viewWidth()) / imageWidth(), double(viewHeight()) / imageHeight());
    applyZoom();
}

void PictureViewWidget::fitHeight() {
    if (!item_ || imageHeight() <= 0) return;
    zoom_ = double(viewHeight()) / imageHeight();
    applyZoom();
}

void PictureViewWidget::fitWidth() {
    if (!item_ || imageWidth() <= 0) return;
    zoom_ = double(viewWidth()) / imageWidth();
    applyZoom();
}

void PictureViewWidget::zoomBy(double factor) {
    // Zero or negative factors are ignored; a product that leaves the range is clamped by
    // applyZoom.
    if (!item_ || factor <= 0) return;
    zoom_ *= factor;
    applyZoom();
}

int PictureViewWidget::imageWidth() const {
    return item_ ? item_->pixmap().width() : 0;
}

int PictureViewWidget::imageHeight() const {
    return item_ ? item_->pixmap().height() : 0;
}

int PictureViewWidget::viewWidth() const {
    return viewport()->width();
}

int PictureViewWidget::viewHeight() const {
    return viewport()->height();
}

// The page host's stack decides what is visible.
void PictureViewWidget::show() {
    emit shown();
}

void PictureViewWidget::hide() {
    emit hidden();
}

} // namespace qk::ui
