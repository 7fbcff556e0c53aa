/*
 * A pale yellow tooltip frame inside the main window that shows an annotation near the pointer.
 * showNear sizes the label, wrapping long text at a fixed width, hands the pointer, window and
 * label sizes to the shared placement rule, clamps the result inside the window and shows. While
 * shown, an application-wide event filter hides it on the next mouse press or key press; hideEvent
 * removes that filter.
 */
#include "ui/reading/annotation_tip.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include "view/reading/annotation_tip.h"

namespace qk::ui {

namespace {
// Widest unwrapped label in pixels; anything wider wraps at this width.
constexpr int kMaxTextWidth = 420;
}

AnnotationTip::AnnotationTip(QWidget* window) : QFrame(window) {
    setObjectName(QStringLiteral("Panel40"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label47"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(false);
    label_->move(6, 5);
    hide();
}

void AnnotationTip::showNear(const QString& text, QPoint pointer) {
    QWidget* window = parentWidget();
    label_->setText(text);
    // Wrapping is switched off before measuring, so the width is the text's full one-line width.
    label_->setWordWrap(false);
    label_->adjustSize();
    // Long texts wrap instead of running off the window.
    if (label_->width() > kMaxTextWidth) {
        label_->setWordWrap(true);
        label_->setFixedWidth(kMaxTextWidth);
        label_->adjustSize();
    } else {
        // Lifts the fixed width a longer earlier text set, so a short text shrinks to fit.
        label_->setMinimumWidth(0);
        label_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const QScreen* screen = window->screen();
    view::TipGeometry g;
    g.pointerX = pointer.x();
    g.pointerY = pointer.y();
    // The window's inside counts from its top-left; a window manager's frame is above it.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    g.windowLeft = origin.x();
    g.windowTop = window->frameGeometry().top();
    g.windowWidth = window->width();
    // Without a screen, a height of 768 stands in for the screen height.
    g.screenHeight = screen ? screen->geometry().height() : 768;
    g.labelWidth = label_->width();
    g.labelHeight = label_->height();
    const view::TipPlace p = view::annotationTipPlace(g);
    // Keeps the tip inside the window; qMax(0, …) keeps the upper bound at least zero when the tip
    // is larger than the window.
    setGeometry(qBound(0, p.x, qMax(0, window->width() - p.width)),
                qBound(0, p.y, qMax(0, window->height() - p.height)), p.width, p.height);
    show();
    raise();
    qApp->installEventFilter(this);
}

bool AnnotationTip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        hide();
        break;
    default:
        break;
    }
    // The event goes on to its target, so the click or key that hides the tip still takes effect.
    return QFrame::eventFilter(watched, event);
}

void AnnotationTip::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

} // namespace qk::ui
