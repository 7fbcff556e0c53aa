#pragma once

#include <QDialog>
#include <filesystem>

class QLabel;
class QSpinBox;
class QGroupBox;

namespace qk::ui {

// The export panel of "生成EXE文件": the book's icon, where to set the name and version, the
// icon choice and "确定生成".
class ExePanel : public QDialog {
    Q_OBJECT
public:
    ExePanel(std::filesystem::path bookFolder, QWidget* parent);
    // Shows the book's current icon.
    void refresh();

signals:
    void generateRequested();
    void iconFailed(const QString& why);

private:
    void ColorButton19Click();
    void UpDown1Click(int number);

    std::filesystem::path folder_;
    std::filesystem::path iconSource_;
    QLabel* icon_ = nullptr;
    QSpinBox* number_ = nullptr;
};

} // namespace qk::ui
