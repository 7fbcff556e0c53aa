#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "appearance/book_settings_store.h"

class QTabWidget;
class QWidget;

// The software settings dialog ("软件设置") and the book settings dialog ("设置"): one tab per
// group of settings, one control per setting of the core table, loaded afresh at each opening.
// OK stores every changed value through BookSettingsStore (which applies the clamps), saves
// the records and reports `applied`; settings on hidden tabs are never touched.
namespace qk::ui {

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Software, Book };
    // `message` shows a notice box (the main window's, so tests can answer it).
    SettingsDialog(Kind kind, std::filesystem::path bookFolder,
                   std::function<void(const QString&)> message, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    Kind kind() const { return kind_; }
    QTabWidget* tabs() const { return tabs_; }
    // `Button3Click`: stores, saves, reports, closes. False when refused or failed (the dialog
    // stays open).
    bool applySettings();
    // Shows the tab of the setting with this table key and puts the focus on its control.
    void showSetting(const char* key);

signals:
    // The records and files were written; appliers re-read the book's settings.
    void applied();

private:
    struct Field;
    void buildTab(const QString& title, const char* const* keys, std::size_t count);
    QWidget* makeEditor(Field& f);
    QString shownValue(const Field& f) const;

    Kind kind_;
    appearance::BookSettingsStore store_;
    std::function<void(const QString&)> message_;
    QTabWidget* tabs_ = nullptr;
    std::vector<std::unique_ptr<Field>> fields_;
};

// "都设置好后，在菜单->更新服务器数据->更新配置数据到服务器来同步服务器数据"
QString settingsUploadHint();

} // namespace qk::ui
