#pragma once

#include <QWidget>
#include <string>

#include "view/view_interfaces.h"

class QLabel;
class QPushButton;

namespace qk::ui {

// `Panel7`: a sentence when the program a kind needs is missing, with `Button35`
// "确认已安装". Also carries the notice for an entry whose data cannot be read (then without
// the button).
class MessagePanelWidget : public QWidget, public view::MessagePanel {
    Q_OBJECT
public:
    explicit MessagePanelWidget(QWidget* parent = nullptr);

    std::string text() const { return text_; } // GBK
    QLabel* label() const { return label_; }
    QPushButton* confirmButton() const { return button_; }

    void showMessage(const std::string& gbkText) override;
    // A notice that has no viewer to confirm.
    void showNotice(const QString& text);
    void hide() override;

signals:
    void shown();
    void hidden();
    void confirmInstalled(const std::string& gbkText); // `Button35Click`

private:
    QLabel* label_ = nullptr;
    QPushButton* button_ = nullptr;
    std::string text_;
};

} // namespace qk::ui
