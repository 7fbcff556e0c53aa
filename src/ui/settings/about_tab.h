#pragma once

#include <QObject>

#include "appearance/about_info.h"

class QLabel;
class QTextEdit;

// The parts of the book settings' tab "关于" beyond its five fields: the header picture
// "背景图片(450*80)" and the logo "标志(32*32)" with "浏览" and "删除", the other information
// "其它信息" as rich text, and "保存", "预览", "导出", "导入".
namespace qk::ui {

class SettingsDialog;

class AboutTab : public QObject {
    Q_OBJECT
public:
    explicit AboutTab(SettingsDialog& dialog);

    bool choosePicture(appearance::AboutPicture which, const QString& file); // "浏览"
    void deletePicture(appearance::AboutPicture which);                      // "删除"
    bool save();                                                             // "保存"
    bool exportTo(const QString& file);                                      // "导出"
    bool importFrom(const QString& file);                                    // "导入"
    QWidget* preview();                                                      // "预览"
    QTextEdit* otherText() const { return text_; }

private:
    void load();
    bool saveText();
    void showPicture(appearance::AboutPicture which);

    SettingsDialog& dialog_;
    int tab_ = -1;
    QLabel* header_ = nullptr;
    QLabel* logo_ = nullptr;
    QTextEdit* text_ = nullptr;
};

} // namespace qk::ui
