#pragma once

#include <QObject>
#include <QString>
#include <map>

class QToolButton;

// The software settings' tab "图标设置": the book's own catalog icons 11-20 ("71.自定义目录图标",
// buttons "1" .. "10") and the tool-button pictures. A catalog icon must be 16 x 16
// ("图片的大小要为16*16"); a right click clears a button. OK writes the changed pictures into
// the book folder and applies them at once.
namespace qk::ui {

class SettingsDialog;

class IconPicturesTab : public QObject {
    Q_OBJECT
public:
    explicit IconPicturesTab(SettingsDialog& dialog);

    // Takes a picture file for catalog icon 11..20; false (after the refusal) when its size
    // is not 16 x 16.
    bool chooseCatalogIcon(int number, const QString& file);
    void clearCatalogIcon(int number);
    // Takes a picture file for the tool button of the table's row.
    bool chooseButtonPicture(std::size_t row, const QString& file);
    void clearButtonPicture(std::size_t row);

private:
    bool apply();
    QString pickFile(const char* title, const char* filter, const char* rememberKey);
    void showCatalogIcon(int number);
    void showButtonPicture(std::size_t row);

    SettingsDialog& dialog_;
    std::map<int, QToolButton*> iconButtons_;
    std::map<std::size_t, QToolButton*> toolButtons_;
    // Changed pictures: the chosen file, empty to clear.
    std::map<int, QString> icons_;
    std::map<std::size_t, QString> buttons_;
};

} // namespace qk::ui
