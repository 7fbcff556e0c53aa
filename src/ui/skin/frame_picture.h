#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace qk::ui {

// One picture of a painted window frame (`pfImage1` .. `pfImage11`, the block `pfPanel1`):
// draws its bitmap over its whole rectangle, or centred at its own size, and reports the
// mouse to the frame.
class FramePicture : public QWidget {
    Q_OBJECT
public:
    enum class Fit { stretch, centre };
    explicit FramePicture(QWidget* parent);

    void setPicture(const QPixmap& picture, Fit fit = Fit::stretch);
    const QPixmap& picture() const { return picture_; }

    std::function<void(QMouseEvent*)> pressed, moved, released;
    std::function<void()> clicked, doubleClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    Fit fit_ = Fit::stretch;
};

} // namespace qk::ui
