#pragma once

#include <QDialog>
#include <filesystem>

class QLineEdit;

namespace qk::ui {

// "更新EXE文件" (`TForm14`): the new book program, its version (read from it), the download
// address registered last time, and the author's password that proves the registration.
class VersionDialog : public QDialog {
    Q_OBJECT
public:
    VersionDialog(const QString& lastAddress, QWidget* parent);
    std::filesystem::path program() const;
    QString password() const;

signals:
    void Button2Click();

private:
    void chooseProgram();

    QLineEdit* version_ = nullptr;
    QLineEdit* program_ = nullptr;
    QLineEdit* password_ = nullptr;
};

} // namespace qk::ui
