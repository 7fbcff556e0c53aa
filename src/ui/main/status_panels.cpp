/*
 * Manages three labels in a status bar and its temporary message line. Each setter asks panel()
 * for its label, which is made on first use. So a panel that was never filled takes no room, and
 * clearPoints() on a panel that was never made does nothing.
 */
#include "ui/main/status_panels.h"

#include <QLabel>
#include <QStatusBar>

namespace qk::ui {

StatusPanels::StatusPanels(QStatusBar* bar) : QObject(bar), bar_(bar) {}

// The label is made only while the referenced pointer is null, and it is written back through that
// reference. Plain-text format makes any markup in user or account text show literally.
QLabel* StatusPanels::panel(QLabel*& label, const char* name, int index) {
    if (!label) {
        label = new QLabel(bar_);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        bar_->insertWidget(index, label);
    }
    return label;
}

void StatusPanels::setUser(const QString& text) {
    panel(user_, "StatusBar1User", 0)->setText(text);
}

void StatusPanels::setExpiry(const QString& text) {
    panel(expiry_, "StatusBar1Expiry", 1)->setText(text);
}

void StatusPanels::setPoints(const QString& text) {
    panel(points_, "StatusBar1Points", 2)->setText(text);
}

void StatusPanels::clearPoints() {
    if (points_) points_->clear();
}

void StatusPanels::showLine(const QString& text, int ms) {
    bar_->showMessage(text, ms);
}

void StatusPanels::clearLine() {
    bar_->clearMessage();
}

} // namespace qk::ui
