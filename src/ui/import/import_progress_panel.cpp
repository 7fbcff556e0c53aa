/*
 * Builds the progress frame: a plain-text caption that stretches across the row, and a flat cancel
 * button whose click sets the atomic cancelled_ flag behind cancelFlag and disables itself. The
 * panel starts hidden.
 */
#include "ui/import/import_progress_panel.h"

#include <QHBoxLayout>

namespace qk::ui {

ImportProgressPanel::ImportProgressPanel(QWidget* parent)
    : QFrame(parent), caption_(new QLabel(this)), cancel_(new QPushButton(this)) {
    setObjectName("Panel36");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    caption_->setObjectName("Panel36Caption");
    caption_->setTextFormat(Qt::PlainText);
    cancel_->setObjectName("Label1");
    cancel_->setText(QStringLiteral("取消"));
    cancel_->setFlat(true);
    auto* row = new QHBoxLayout(this);
    row->addWidget(caption_, 1);
    row->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
    });
    hide();
}

void ImportProgressPanel::setCaption(const QString& text) {
    caption_->setText(text);
}

void ImportProgressPanel::setCancelShown(bool shown) {
    cancel_->setVisible(shown);
    // Re-enabled on each call, undoing a click from an earlier run.
    cancel_->setEnabled(true);
}

} // namespace qk::ui
