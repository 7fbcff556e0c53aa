/*
 * Turns a window into a skinned one: the system frame is dropped and eleven FramePictures are laid
 * round the content. A label carries the title, and a block holds the three buttons. `apply`
 * decodes all of a skin's pictures before changing anything, then stores the metrics, removes the
 * system frame and lays everything out. After that, every resize of the window runs `layout` again
 * through the event filter, until `remove` restores the old margins and the system frame. Presses
 * on the title pieces and borders start a system move or resize; when the window system refuses,
 * `follow` moves or resizes the window itself from the saved start point and geometry.
 */
#include "ui/skin/skin_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "online/skin_package.h"
#include "ui/skin/frame_picture.h"

namespace qk::ui {

namespace {

// The least height of the title label; a larger font's size hint wins.
constexpr int kTitleHeight = 18;

// The colour's low byte is red, the next byte green and the third blue; for example 0x00FF8000
// gives red 0x00, green 0x80, blue 0xFF.
QColor fromWinColor(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

appearance::Rect toRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}
QRect toQRect(const appearance::Rect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

} // namespace

SkinFrame::SkinFrame(QWidget* window) : QObject(window), window_(window) {
    build();
    window_->installEventFilter(this);
}

SkinFrame::~SkinFrame() = default;

void SkinFrame::build() {
    // Pictures are named "pfImage1" to "pfImage11" and stay hidden until a skin is applied.
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        auto* p = new FramePicture(window_);
        p->setObjectName(QStringLiteral("pfImage%1").arg(i + 1));
        p->hide();
        pictures_[i] = p;
    }
    // The block holds the three buttons over its picture 6; picture 6 is the block itself.
    block_ = pictures_[5];
    block_->setObjectName(QStringLiteral("pfPanel1"));
    // Indices 6 to 8 are pictures 7 to 9, the buttons; as children of the block, their geometry is
    // relative to the block.
    for (int i = 6; i <= 8; ++i) {
        pictures_[static_cast<std::size_t>(i)]->setParent(block_);
        pictures_[static_cast<std::size_t>(i)]->setCursor(Qt::PointingHandCursor);
    }
    title_ = new QLabel(window_);
    title_->setObjectName(QStringLiteral("Label11"));
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title_->setAttribute(Qt::WA_TranslucentBackground);
    // Presses fall through to the title bar below, which moves the window.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    title_->hide();

    // Pictures 1, 2 and 6 (the title bar pieces and the block) move the window, and a right click
    // on them asks for the menu at the global position.
    for (int n : {1, 2, 6}) {
        FramePicture* p = picture(n);
        p->pressed = [this](QMouseEvent* e) { startMove(e); };
        p->moved = [this](QMouseEvent* e) { follow(e); };
        p->released = [this](QMouseEvent*) { dragging_ = false; };
        p->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(p, &QWidget::customContextMenuRequested, this,
                [this, p](const QPoint& at) { emit menuRequested(p->mapToGlobal(at)); });
    }
    picture(2)->doubleClicked = [this] { toggleMaximise(); };
    picture(1)->doubleClicked = [this] { toggleMaximise(); };
    picture(7)->clicked = [this] { minimise(); };
    picture(8)->clicked = [this] { toggleMaximise(); };
    picture(9)->clicked = [this] { closeWindow(); };
    // Each border picture resizes from its own edges; pictures 10 and 11 are the bottom corners
    // and get the diagonal cursors.
    const std::pair<int, Qt::Edges> borders[] = {{3, Qt::LeftEdge},
                                                 {4, Qt::RightEdge},
                                                 {5, Qt::BottomEdge},
                                                 {10, Qt::BottomEdge | Qt::LeftEdge},
                                                 {11, Qt::BottomEdge | Qt::RightEdge}};
    for (const auto& [n, edges] : borders) {
        FramePicture* p = picture(n);
        p->pressed = [this, e = edges](QMouseEvent* ev) { startResize(ev, e); };
        p->moved = [this](QMouseEvent* e) { follow(e); };
        p->released = [this](QMouseEvent*) { dragging_ = false; };
        p->setCursor(n == 3 || n == 4       ? Qt::SizeHorCursor
                     : n == 5               ? Qt::SizeVerCursor
                     : edges & Qt::LeftEdge ? Qt::SizeBDiagCursor
                                            : Qt::SizeFDiagCursor);
    }
}

bool SkinFrame::apply(const online::SkinPictures& skin) {
    // Decoding happens into a local array first, so a failed picture returns before the window is
    // touched.
    std::array<QPixmap, 11> pix;
    for (std::size_t i = 0; i < pix.size(); ++i) {
        const std::string& bytes = skin.pictures[i];
        // An empty entry skips the check below and stays a null picture.
        if (bytes.empty()) continue;
        pix[i].loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<uint>(bytes.size()));
        // Only pictures 7 to 9 of a custom skin may be left out.
        if (pix[i].isNull() && !(skin.custom && i >= 6 && i <= 8)) return false;
    }
    if (skin.custom) {
        metrics_ = skin.metrics;
    } else {
        // A pack skin's button rectangles are worked out from its metric slots and the sizes of
        // pictures 7 to 9.
        std::array<appearance::Rect, 3> sizes{};
        for (std::size_t i = 0; i < 3; ++i)
            sizes[i] = {0, 0, pix[6 + i].width(), pix[6 + i].height()};
        metrics_ = appearance::packSkinMetrics(skin.metricSlots, sizes);
    }
    for (std::size_t i = 0; i < pix.size(); ++i) {
        // Only a pack skin's close button (picture 9) is drawn centred at its own size; all others
        // are stretched.
        const bool packClose = !skin.custom && i == 8;
        pictures_[i]->setPicture(pix[i], packClose ? FramePicture::Fit::centre
                                                   : FramePicture::Fit::stretch);
    }
    // Button rectangles from the metrics are relative to the block, their parent.
    for (std::size_t i = 0; i < 3; ++i)
        pictures_[6 + i]->setGeometry(toQRect(metrics_.buttons[i]));
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, fromWinColor(metrics_.titleColor));
    title_->setPalette(pal);

    // Margins are saved only when no skin was in force, so applying a second skin does not save
    // the frame's margins as the window's own.
    if (!shown_) oldMargins_ = window_->contentsMargins();
    // Shown before the flags change: the window comes back with its frame in place.
    shown_ = true;
    setFrameless(true);
    // A custom skin may leave buttons out: those places show the block.
    for (FramePicture* p : pictures_)
        p->setVisible(!p->picture().isNull());
    title_->show();
    layout();
    return true;
}

void SkinFrame::remove() {
    // A call without a frame in force does nothing, and the saved margins are not applied.
    if (!shown_) return;
    shown_ = false;
    for (FramePicture* p : pictures_)
        p->hide();
    title_->hide();
    window_->setContentsMargins(oldMargins_);
    // A frame-maximised window first returns to its saved geometry, before the system frame comes
    // back.
    if (maximised_) toggleMaximise();
    setFrameless(false);
}

void SkinFrame::setTitle(const QString& title) {
    title_->setText(title);
    // The label keeps the text as given, with any spaces, while the caption is trimmed.
    window_->setWindowTitle(title.trimmed());
    title_->raise();
    block_->raise();
}

void SkinFrame::setFrameless(bool on) {
    // Nothing happens when the flag already has this value, so the window is not hidden and shown
    // without need.
    if (window_->windowFlags().testFlag(Qt::FramelessWindowHint) == on) return;
    const bool visible = window_->isVisible();
    const QRect geometry = window_->geometry();
    window_->setWindowFlag(Qt::FramelessWindowHint, on);
    // Changing the flags hides the window; it comes back where it was.
    if (visible) {
        window_->setGeometry(geometry);
        window_->show();
    }
}

void SkinFrame::layout() {
    if (!shown_) return;
    appearance::FrameSizes sizes{};
    // Layout rests on the natural sizes of the current pictures, so a picture left out counts as
    // 0x0.
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const QPixmap& p = pictures_[i]->picture();
        sizes[i] = {0, 0, p.width(), p.height()};
    }
    const appearance::FrameLayout f =
        appearance::layoutFrame(sizes, window_->width(), window_->height());
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (i < 6 || i > 8) pictures_[i]->setGeometry(toQRect(f.pictures[i]));
    block_->setGeometry(toQRect(f.block));
    // The label is placed at the skin's own top offset, with the width the layout gives the title.
    title_->setGeometry(f.title.left, metrics_.titleTop, f.title.width,
                        std::max(kTitleHeight, title_->sizeHint().height()));
    // The window's own content (menus, tool bars, panes) lies inside the frame.
    window_->setContentsMargins(f.content.left, f.content.top,
                                window_->width() - f.content.left - f.content.width,
                                window_->height() - f.content.top - f.content.height);
    // Pictures still parented to the window are raised over its content, then the title over them,
    // and the block last, so its buttons stay clickable.
    for (FramePicture* p : pictures_)
        if (p->parentWidget() == window_) p->raise();
    title_->raise();
    block_->raise();
}

void SkinFrame::minimise() {
    window_->showMinimized();
}

void SkinFrame::toggleMaximise() {
    if (maximised_) {
        maximised_ = false;
        window_->setGeometry(normalGeometry_);
        return;
    }
    // The geometry from before maximising is saved for the way back; with no screen at all, the
    // window stays as it is.
    normalGeometry_ = window_->geometry();
    QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    maximised_ = true;
    window_->setGeometry(toQRect(appearance::maximisedFrame(toRect(screen->geometry()),
                                                            toRect(screen->availableGeometry()))));
}

void SkinFrame::closeWindow() {
    window_->close();
}

void SkinFrame::startMove(QMouseEvent* event) {
    QWindow* handle = window_->windowHandle();
    // A maximised window cannot be moved: no system move starts, and `dragging_` stays false.
    if (!maximised_ && handle && handle->startSystemMove()) return;
    dragging_ = !maximised_;
    dragEdges_ = {};
    dragStart_ = event->globalPosition().toPoint();
    dragGeometry_ = window_->geometry();
}

void SkinFrame::startResize(QMouseEvent* event, Qt::Edges edges) {
    if (maximised_) return;
    QWindow* handle = window_->windowHandle();
    if (handle && handle->startSystemResize(edges)) return;
    dragging_ = true;
    dragEdges_ = edges;
    dragStart_ = event->globalPosition().toPoint();
    dragGeometry_ = window_->geometry();
}

void SkinFrame::follow(QMouseEvent* event) {
    // Only moves with the left button held during a started drag count.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint d = event->globalPosition().toPoint() - dragStart_;
    QRect g = dragGeometry_;
    if (!dragEdges_) {
        window_->move(g.topLeft() + d);
        return;
    }
    // The window never shrinks below 200x120, or below its minimum size hint if that is larger.
    const QSize min = window_->minimumSizeHint().expandedTo(QSize(200, 120));
    // Example: left 100, right 499, minimum width 200 and a drag of +300 give min(400, 299), so
    // the left edge stops at 299, leaving a width of 201.
    if (dragEdges_ & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() - min.width()));
    if (dragEdges_ & Qt::RightEdge) g.setWidth(std::max(g.width() + d.x(), min.width()));
    if (dragEdges_ & Qt::BottomEdge) g.setHeight(std::max(g.height() + d.y(), min.height()));
    window_->setGeometry(g);
}

bool SkinFrame::eventFilter(QObject* watched, QEvent* event) {
    // Runs the layout again on each resize, but only while a skin is shown.
    if (watched == window_ && shown_ && event->type() == QEvent::Resize) layout();
    return QObject::eventFilter(watched, event);
}

} // namespace qk::ui
