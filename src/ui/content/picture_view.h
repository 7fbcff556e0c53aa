#pragma once

#include <QGraphicsView>
#include <filesystem>

#include "view/view_interfaces.h"

class QGraphicsPixmapItem;
class QGraphicsScene;

namespace qk::ui {

// The picture view `picview`: a QGraphicsView that zooms by itself (no reload), fits the whole
// picture, its height or its width.
class PictureViewWidget : public QGraphicsView, public view::PictureView {
    Q_OBJECT
public:
    explicit PictureViewWidget(QWidget* parent = nullptr);

    double zoom() const { return zoom_; }

    bool load(const std::filesystem::path& file) override;
    void fitWhole() override;
    void fitHeight() override;
    void fitWidth() override;
    void zoomBy(double factor) override;
    int imageWidth() const override;
    int imageHeight() const override;
    int viewWidth() const override;
    int viewHeight() const override;
    void show() override;
    void hide() override;

signals:
    void shown();
    void hidden();

private:
    void applyZoom();

    QGraphicsScene* scene_ = nullptr;
    QGraphicsPixmapItem* item_ = nullptr;
    double zoom_ = 1.0;
};

} // namespace qk::ui
