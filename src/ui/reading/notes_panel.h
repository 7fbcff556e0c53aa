#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace qk::ui {

// The reading-notes pad (`Panel11` "读书笔记"): the book's notes file in `Memo2`, "保存" writes
// it and hides the pad, "关闭" hides it, "导出" writes the text to a chosen file.
class NotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit NotesPanel(QWidget* parent);

    // `SpeedButton21Click`: loads `file` (missing: empty) and shows the pad in front.
    void open(const std::filesystem::path& file);
    QPlainTextEdit* memo() const { return memo_; }
    const std::filesystem::path& file() const { return file_; }
    void setExportChooser(std::function<std::filesystem::path()> f) {
        chooseExport_ = std::move(f);
    }

    void ColorButton17Click(); // 保存
    void ColorButton18Click(); // 关闭
    void ColorButton27Click(); // 导出

signals:
    void failed(const QString& message);

private:
    QPlainTextEdit* memo_;
    std::filesystem::path file_;
    std::function<std::filesystem::path()> chooseExport_;
};

} // namespace qk::ui
