/*
 * A fixed 360 by 110 frameless splash centred on the primary screen, with a bold title and one
 * plain-text progress line. setText replaces the line and paints it at once, so progress shows
 * while downloads block the event loop.
 */
#include "ui/reader/starting_splash.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/reader/reader_texts.h"

namespace qk::ui {

StartingSplash::StartingSplash(QWidget* parent)
    : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Fqdstart"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(readertexts::starting(), this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    // Three points above the label's default size, so the title stands out from the progress line.
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    title->setFont(big);
    line_ = new QLabel(this);
    line_->setObjectName(QStringLiteral("Label1"));
    // Progress lines come from the server's book settings: never read as markup.
    line_->setTextFormat(Qt::PlainText);
    line_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(line_);
    setFixedSize(360, 110);
    // Moves the frame so its centre lands on the centre of the screen's available area; without a
    // primary screen it stays where Qt puts it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void StartingSplash::setText(const QString& text) {
    line_->setText(text);
    // The downloads run on this thread: let the line paint between them.
    if (isVisible()) line_->repaint();
}

QString StartingSplash::text() const {
    return line_->text();
}

} // namespace qk::ui
