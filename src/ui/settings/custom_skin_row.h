#pragma once

#include <QObject>
#include <filesystem>

class QLabel;

// The row "自定义皮肤" of the software settings' tab "图片及皮肤设置": picks the author's own
// skin file, keeps the choice in the user's "inipz.ini", selects skin 20 and shows that file's
// frame in the skin list's preview.
namespace qk::ui {

class SettingsDialog;
class SkinPreview;

class CustomSkinRow : public QObject {
    Q_OBJECT
public:
    explicit CustomSkinRow(SettingsDialog& dialog);

    // After the file dialog "选择自制皮肤"; false (after a message) when unreadable.
    bool choose(const QString& pfFile);
    QLabel* nameLabel() const { return name_; }
    // The skin file skin 20 stands for (the one kept in "inipz.ini" until another is chosen).
    const std::filesystem::path& skinFile() const { return pfFile_; }

private:
    void show(const std::filesystem::path& pf, const QString& name);
    // The skin list's preview draws skin 20 from the chosen file.
    void previewCustomSkin();

    SettingsDialog& dialog_;
    QLabel* name_ = nullptr;
    SkinPreview* preview_ = nullptr;
    std::filesystem::path pfFile_;
};

} // namespace qk::ui
