#pragma once

#include <QDialog>
#include <QObject>
#include <functional>
#include <optional>

#include "ui/main/window_parts.h"

class QAction;
class QCheckBox;
class QLineEdit;

namespace qk::catalog {
class CatalogNode;
}

namespace qk::ui {

// The password panel of "设置目录密码" (`N178`): old password, new password and its
// confirmation, "子目录设置使用相同的密码" and "设置的密码保存到文件"; "确定" is `ColorButton20`.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent);
    QLineEdit* oldPassword() const { return old_; }
    QLineEdit* newPassword() const { return new_; }
    QLineEdit* confirmation() const { return confirm_; }
    QCheckBox* inherit() const { return inherit_; }
    QCheckBox* saveToFile() const { return saveToFile_; }

private:
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirm_;
    QCheckBox* inherit_;
    QCheckBox* saveToFile_;
};

// Entry reading passwords in the window: the command that sets them, and the question when a
// protected entry is selected (the catalog keeps the previous entry until the right password
// is given). A right answer may be remembered in the remembered-password file.
class PasswordArea : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QString password;
        bool remember = false;
    };
    using Prompt = std::function<std::optional<Answer>(const QString& entryName)>;

    explicit PasswordArea(WindowParts parts);

    QAction* setAction() const { return set_; }
    // Tests answer the question without a dialog.
    void setPrompt(Prompt p) { prompt_ = std::move(p); }
    // `N178Click`: opens the panel for the current entry.
    void N178Click();
    // "确定" of an open panel (`ColorButton20Click`); true when the panel may close.
    bool ColorButton20Click(PasswordDialog& dialog);
    // The reading check's password step.
    bool mayOpen(const catalog::CatalogNode& node);

signals:
    void panelOpened(qk::ui::PasswordDialog* dialog);

private:
    WindowParts parts_;
    QAction* set_ = nullptr;
    Prompt prompt_;
};

} // namespace qk::ui
