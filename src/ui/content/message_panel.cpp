/*
 * Builds Panel7 as a centred plain-text label above the install-confirm button. showMessage()
 * shows the button and showNotice() hides it; both keep the text in GBK and emit shown(). hide()
 * does no more than emit hidden().
 */
#include "ui/content/message_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app/gbk_text.h"

namespace qk::ui {

MessagePanelWidget::MessagePanelWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel7"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Panel7Text"));
    label_->setTextFormat(Qt::PlainText); // texts may come from the language file
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label_);
    button_ = new QPushButton(QStringLiteral("确认已安装"), this);
    button_->setObjectName(QStringLiteral("Button35"));
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    // The text sent is the one kept by the last showMessage() or showNotice() at the time of the
    // click.
    connect(button_, &QPushButton::clicked, this, [this] { emit confirmInstalled(text_); });
}

void MessagePanelWidget::showMessage(const std::string& gbkText) {
    text_ = gbkText;
    label_->setText(fromGbk(gbkText));
    button_->setVisible(true);
    emit shown();
}

void MessagePanelWidget::showNotice(const QString& text) {
    // Kept in GBK so that text() has the same encoding after either call.
    text_ = toGbk(text);
    label_->setText(text);
    button_->setVisible(false);
    emit shown();
}

void MessagePanelWidget::hide() {
    emit hidden();
}

} // namespace qk::ui
