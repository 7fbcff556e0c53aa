#pragma once

#include <QString>

class QWidget;

// Messages and questions of the login window and the server panel go through this, so tests can
// answer them without a modal loop.
namespace qk::ui {

class LoginAsker {
public:
    virtual ~LoginAsker() = default;
    // A message box with one OK button.
    virtual void inform(const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const QString& text) = 0;
};

// Modal boxes with the program's notice caption.
class BoxLoginAsker : public LoginAsker {
public:
    explicit BoxLoginAsker(QWidget* parent, QString caption = QStringLiteral("提示 2.4.3"))
        : parent_(parent), caption_(std::move(caption)) {}
    void inform(const QString& text) override;
    bool askYesNo(const QString& text) override;

private:
    QWidget* parent_;
    QString caption_;
};

} // namespace qk::ui
