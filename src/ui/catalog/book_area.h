#pragma once

#include <QObject>
#include <filesystem>
#include <functional>

#include "catalog/properties/session_rights.h"
#include "packing/pack_keys.h"
#include "shell/display_settings.h"
#include "ui/main/window_parts.h"

class QAction;

namespace qk::ui {

class PropertyPanelWidget;

// The author's local book in the window: "打开电子书目录", opening and saving the book folder
// through the session, the catalog's commands, menu and tool bar, what a new entry holds, and
// the property panel with what it keeps beside the record.
class BookArea : public QObject {
    Q_OBJECT
public:
    // `rights` gives the rights in force when a book opens (full rights without a login).
    // `keys` gives the keys a new book is packed with (the account's after a login).
    BookArea(WindowParts parts, std::function<catalog::SessionRights()> rights,
             std::function<pack::Keys()> keys);

    // Opens a book folder (`iniloadtree`); the book open before is saved first. A failure is
    // said and false.
    bool openBookFolder(const std::filesystem::path& folder);
    // Where a new book starts when the author adds an entry without one (the author's book
    // folder after the login, the folder given with --book). Empty: nowhere.
    void setNewBookFolder(std::filesystem::path folder) { newBook_ = std::move(folder); }
    // "新建" without a book: the book at the new book folder (catalog, keys, settings records),
    // opened. False, after a message, when it could not be made.
    bool createBook();
    // `savemldata` when the catalog changed; a failure is reported and false.
    bool saveCatalog();
    PropertyPanelWidget* propertyPanel() const { return properties_; }
    // The author's commands are hidden in reader mode.
    void setAuthorToolsVisible(bool visible);
    // The settings dialogs stored new values: the open book's window settings follow at once.
    void settingsChanged();

private:
    void chooseBookFolder(); // "打开电子书目录"
    // What an added entry holds: the file or "mlmodefile" template, nothing, or the editor's.
    void storeNewEntryContent(int index);
    // "属性(&S)": the panel filled from the current entry with what it keeps outside the record.
    void showPropertyPanel();
    // After "确定" in the property panel: link data, program link and music of the entry.
    void afterPropertiesApplied();
    // "设为默认": the book's default display (or selected) icon for new entries.
    void setDefaultIcon(bool selectedIcon, int number);
    void applyAddSettings();

    WindowParts parts_;
    std::function<catalog::SessionRights()> rights_;
    std::function<pack::Keys()> keys_;
    std::filesystem::path newBook_;
    PropertyPanelWidget* properties_ = nullptr;
    QAction* open_ = nullptr;
    DisplaySettings bookDisplay_; // the open book's "booksoftinis" (default icons)
};

} // namespace qk::ui
