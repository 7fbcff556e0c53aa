/*
 * Shows one view at a time in a stacked widget whose blank page stands for "nothing shown":
 * clear() switches back to it, and isEmpty() checks whether it is the current page.
 */
#include "ui/main/content_area.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace qk::ui {

ContentArea::ContentArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ContentArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    views_ = new QStackedWidget(this);
    views_->setObjectName(QStringLiteral("ContentViews"));
    blank_ = new QWidget(views_);
    blank_->setObjectName(QStringLiteral("BlankView"));
    // The blank page is the first and only widget at construction, so it is current and isEmpty()
    // holds from the start.
    views_->addWidget(blank_);
    layout->addWidget(views_);
}

void ContentArea::clear() {
    views_->setCurrentWidget(blank_);
}

bool ContentArea::isEmpty() const {
    return views_->currentWidget() == blank_;
}

} // namespace qk::ui
