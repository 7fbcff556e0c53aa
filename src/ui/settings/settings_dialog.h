#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "appearance/book_settings_store.h"
#include "bookexe/version_info.h"

class QFormLayout;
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
    // The folders the dialogs write into besides the book folder, and what they change in
    // the open book.
    struct Context {
        std::filesystem::path bookFolder;
        std::filesystem::path home;         // "qksoftinfo.ini"
        std::filesystem::path userSettings; // "inipz.ini" (the chosen custom skin)
        std::filesystem::path tempWork;     // the transition preview's page
        // "全部目录调用模板": the template flag of every entry; false when the book cannot
        // be changed.
        std::function<bool()> useTemplateEverywhere;
    };
    // `message` shows a notice box (the main window's, so tests can answer it).
    SettingsDialog(Kind kind, Context context, std::function<void(const QString&)> message,
                   QWidget* parent = nullptr);
    ~SettingsDialog() override;

    Kind kind() const { return kind_; }
    QTabWidget* tabs() const { return tabs_; }
    // `Button3Click`: stores, saves, reports, closes. False when refused or failed (the dialog
    // stays open).
    bool applySettings();
    // Shows the tab of the setting with this table key and puts the focus on its control.
    void showSetting(const char* key);

    // For the tabs' own parts.
    const Context& context() const { return context_; }
    appearance::BookSettingsStore& store() { return store_; }
    bookexe::SoftInfoFile* versionInfo() const { return versionInfo_.get(); }
    void message(const QString& text) const { message_(text); }
    // The tab with this title; -1 when there is none.
    int tabIndex(const QString& title) const;
    // The form of a tab, for rows of its own below the settings.
    QFormLayout* tabForm(int tab) const;
    // Adds a tab of its own (a widget that is not made of table settings).
    int addTab(QWidget* page, const QString& title);
    // Stores the typed values of one tab's settings at once (the version information's
    // "确定修改"); false after a message.
    bool storeTab(int tab);
    // Shows one tab's stored values again (after an import replaced their file).
    void reloadTab(int tab);
    // A step of OK after the settings were stored and before the records are saved, in the
    // order added; a step returning false stops OK (it has said why).
    void addApplyStep(std::function<bool()> step) { applySteps_.push_back(std::move(step)); }

signals:
    // The records and files were written; appliers re-read the book's settings.
    void applied();

private:
    struct Field;
    void buildTab(const QString& title, const char* const* keys, std::size_t count);
    QWidget* makeEditor(Field& f);
    QString shownValue(const Field& f) const;

    bool storeField(Field& f, bool always = false);
    void attachTabParts();
    void showFontButtons();

    Kind kind_;
    Context context_;
    std::unique_ptr<bookexe::SoftInfoFile> versionInfo_;
    appearance::BookSettingsStore store_;
    std::vector<std::function<bool()>> applySteps_;
    std::function<void(const QString&)> message_;
    QTabWidget* tabs_ = nullptr;
    std::vector<std::unique_ptr<Field>> fields_;
};

// "都设置好后，在菜单->更新服务器数据->更新配置数据到服务器来同步服务器数据"
QString settingsUploadHint();

} // namespace qk::ui
