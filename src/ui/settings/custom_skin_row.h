#pragma once

#include <QObject>
#include <QPixmap>
#include <filesystem>

class QLabel;

// The row "自定义皮肤" of the software settings' tab "图片及皮肤设置": picks the author's own
// skin file, keeps the choice in the user's "inipz.ini", selects skin 20 and shows a small
// picture of the frame the file draws.
namespace qk::ui {

class SettingsDialog;

class CustomSkinRow : public QObject {
    Q_OBJECT
public:
    explicit CustomSkinRow(SettingsDialog& dialog);

    // After the file dialog "选择自制皮肤"; false (after a message) when unreadable.
    bool choose(const QString& pfFile);
    QLabel* nameLabel() const { return name_; }

    // The frame of a custom skin file drawn at `size` (its pictures around an empty middle).
    static QPixmap framePreview(const std::filesystem::path& pf, QSize size);

private:
    void show(const std::filesystem::path& pf, const QString& name);

    SettingsDialog& dialog_;
    QLabel* name_ = nullptr;
    QLabel* preview_ = nullptr;
};

} // namespace qk::ui
