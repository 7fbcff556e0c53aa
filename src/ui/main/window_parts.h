#pragma once

#include <QString>
#include <functional>

#include "shell/folders.h"

namespace qk::catalog {
struct CatalogBook;
}
namespace qk::import {
struct ImportSettings;
}
class QMainWindow;
class QMenu;
class QWidget;

namespace qk::ui {

class BookSession;
class BookSettingsApplier;
class CatalogPane;
class ContentArea;
class Notices;
class StatusPanels;
struct MainState;

// What the main window hands to the areas it assembles. Everything here belongs to the
// window and outlives the areas.
struct WindowParts {
    QMainWindow* window = nullptr;
    BookSession* session = nullptr;
    CatalogPane* catalog = nullptr;
    ContentArea* content = nullptr;
    Notices* notices = nullptr;
    StatusPanels* status = nullptr;
    MainState* state = nullptr;
    const FolderSet* folders = nullptr;
    // The catalog and content side by side: disabled while a panel or a job holds the window.
    QWidget* workArea = nullptr;
    // Applies a book's settings when it opens (set before the book areas are made).
    BookSettingsApplier* bookSettings = nullptr;
    // The menu bar's menu with this object name, made with the title when it is not there.
    std::function<QMenu*(const QString& objectName, const QString& title)> menu;
};

// The author may change the open book: a local book, outside reader and browse-only mode.
bool authoring(const WindowParts& parts);
// The open book for an author's change, the shown entry's edits stored into its data file
// first (while indexes still name the right entries); nullptr when there is none or the edits
// could not be stored.
catalog::CatalogBook* bookForEditing(const WindowParts& parts);
// What an import into the open book needs: its folders and the creator.
import::ImportSettings importSettingsOf(const WindowParts& parts);

} // namespace qk::ui
