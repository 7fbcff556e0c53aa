#pragma once

#include <QObject>

// The buttons of the book settings' tab "E书信息": "确定修改" writes the version information of
// book programs at once, "导出" and "导入" copy it to and from an ".eof" file.
namespace qk::ui {

class SettingsDialog;

class VersionInfoTab : public QObject {
    Q_OBJECT
public:
    // Adds the buttons to the dialog's tab "E书信息" (nothing when it has none).
    explicit VersionInfoTab(SettingsDialog& dialog);

    void saveNow();                       // "确定修改"
    bool exportTo(const QString& file);   // "导出"
    bool importFrom(const QString& file); // "导入"

private:
    SettingsDialog& dialog_;
    int tab_ = -1;
};

} // namespace qk::ui
