#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <array>

#include "appearance/skin_geometry.h"

class QLabel;
class QMouseEvent;
class QWidget;

namespace qk::online {
struct SkinPictures;
}

namespace qk::ui {

class FramePicture;

// The painted frame of a skinned window: the window loses its system frame and the eleven
// pictures are laid round its content (`MyResize` on every resize), with the title text over
// the title bar and the minimise, maximise/restore and close buttons in the top-right block.
// The title bar moves the window and the borders resize it through the window system; where it
// cannot, the frame follows the mouse itself.
class SkinFrame : public QObject {
    Q_OBJECT
public:
    explicit SkinFrame(QWidget* window);
    ~SkinFrame() override;

    // Shows the skin's frame; false (and the window unchanged) when a picture cannot be read.
    bool apply(const online::SkinPictures& skin);
    // The ordinary frame again.
    void remove();
    bool shown() const { return shown_; }

    // The title text; the window caption takes it trimmed.
    void setTitle(const QString& title);

    // The frame's buttons.
    void minimise();
    void toggleMaximise();
    void closeWindow();
    bool maximised() const { return maximised_; }

    // Picture n (1-11), the top-right block and the title text, for tests.
    FramePicture* picture(int n) const { return pictures_.at(static_cast<std::size_t>(n - 1)); }
    FramePicture* block() const { return block_; }
    QLabel* titleLabel() const { return title_; }

signals:
    // A right click on the title bar.
    void menuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void layout(); // MyResize
    void setFrameless(bool on);
    void startMove(QMouseEvent* event);
    void startResize(QMouseEvent* event, Qt::Edges edges);
    void follow(QMouseEvent* event);

    QWidget* window_;
    std::array<FramePicture*, 11> pictures_{};
    FramePicture* block_ = nullptr; // pictures 7-9 inside, picture 6 its background
    QLabel* title_ = nullptr;
    appearance::SkinMetrics metrics_;
    bool shown_ = false;
    bool maximised_ = false;
    QRect normalGeometry_;
    QMargins oldMargins_;
    // Moving or resizing by hand where the window system does not.
    Qt::Edges dragEdges_;
    bool dragging_ = false;
    QPoint dragStart_;
    QRect dragGeometry_;
};

} // namespace qk::ui
