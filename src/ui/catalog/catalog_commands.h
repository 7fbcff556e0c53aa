#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "catalog/catalog_book.h"
#include "catalog/editing/add_entry.h"
#include "catalog/editing/marks.h"
#include "catalog/editing/move_entry.h"
#include "catalog/properties/session_rights.h"
#include "ui/session/book_session.h"

class QAction;
class QMenu;
class QToolBar;

// The catalog pane's commands: every editing command of the catalog with its menu item and
// tool button, the recycle bin, numbering and category panels, marks and the current entry.
// The core commands decide; this class binds them to TreeView1 and reports refusals through
// the message function (never by throwing out of a slot).
namespace qk::ui {

class CatalogModel;
class CatalogTreeView;
class CategoryPicker;
class NumberingPanel;
class RecycleBinPanel;

class CatalogCommands : public QObject, private EntryObserver {
    Q_OBJECT
public:
    // `view` is TreeView1; `panelParent` parents the panels (the main window). The selection
    // follows the session's current entry and moves it; without a session of the window's the
    // commands keep one of their own.
    CatalogCommands(CatalogTreeView* view, QWidget* panelParent, BookSession* session = nullptr);
    ~CatalogCommands() override;

    BookSession* session() const { return session_; }
    // The open book (not owned; nullptr: none). The selection follows the session's current
    // entry; commands on their own select the first entry.
    void setBook(catalog::CatalogBook* book);
    catalog::CatalogBook* book() const { return book_; }

    // Hooks set by the main window.
    void setMessenger(std::function<void(const QString&)> f) { message_ = std::move(f); }
    // OK/Cancel questions; true = OK.
    void setConfirmer(std::function<bool(const QString&)> f) { confirm_ = std::move(f); }
    // Called before a command changes the tree: the shown entry's edits go back into its data
    // file while indexes still name the right entries. False cancels the command.
    void setBeforeEdit(std::function<bool()> f) { beforeEdit_ = std::move(f); }
    void setAddSettings(catalog::AddSettings s) { addSettings_ = std::move(s); }
    const catalog::AddSettings& addSettings() const { return addSettings_; }
    void setTemplateFolder(std::filesystem::path folder) { templateFolder_ = std::move(folder); }
    void setRights(catalog::SessionRights r) { rights_ = std::move(r); }
    // The working folder, where purged entries' data files are deleted.
    void setWorkingFolder(std::filesystem::path folder) { working_ = std::move(folder); }
    // Starts a new book when an entry is added without one; true when a book is open then.
    void setBookMaker(std::function<bool()> f) { makeBook_ = std::move(f); }
    // Whether the rich-text editor is the shown view, and its plain text (GBK), for new names.
    void setEditorState(std::function<std::pair<bool, std::string>()> f) { editor_ = std::move(f); }

    CatalogModel* model() const { return model_.get(); }
    CatalogModel* binModel() const { return binModel_.get(); }
    CatalogTreeView* view() const { return view_; }
    QAction* action(const QString& objectName) const;
    QMenu* menu() const { return menu_.get(); }
    QMenu* contextMenu() const { return context_.get(); }
    QToolBar* toolBar() const { return toolBar_; }
    RecycleBinPanel* recycleBinPanel() const { return bin_; }
    NumberingPanel* numberingPanel() const { return numbering_; }
    CategoryPicker* categoryPicker() const { return picker_; }
    const catalog::MarkSet& marks() const { return marks_; }
    // The result of the last successful addition (its node and what content goes into it).
    const catalog::AddResult& lastAdd() const { return lastAdd_; }

    catalog::CatalogNode* currentNode() const;
    // Tree-order index of the current entry, -1 when none.
    int currentEntry() const;
    // Selects an entry without moving the session (the session's own changes, and Cancel in
    // the save question, come this way). Out of range selects nothing.
    void selectEntry(int index);

    // Commands (the actions call these; tests may too).
    void addEntry(catalog::AddMode mode, const std::string& file = {},
                  const std::string& name = {});
    void renameSelected();
    void deleteSelected();
    void moveSelected(int direction); // 0 up, 1 down, 2 left, 3 right, 4 top, 5 bottom
    bool dropEntry(catalog::CatalogNode* node, catalog::CatalogNode* target, catalog::DropHit hit);
    void markClick(catalog::CatalogNode* clicked, catalog::ClickKind kind);
    void showCounts();
    void sortCatalog(bool ascending);
    void openRecycleBin();
    void closeRecycleBin();
    void restoreFromBin();
    void restoreAllFromBin();
    void purgeFromBin();
    void emptyRecycleBin();
    void openNumbering();
    void Button54Click();
    void setCategory(bool on);
    void openCategoryPicker();
    void Button46Click();

signals:
    // The catalog or the bin changed (marked changed).
    void catalogEdited();
    // A panel that disables the rest of the window opened (true) or closed (false).
    void panelOpened(bool open);
    // The property panel was asked for ("属性(&S)"); the main window owns it.
    void propertiesRequested();
    // A new entry was added and selected: the content side saves what goes into it
    // (lastAdd() says what: a file, the template, nothing or the editor's content).
    void entryAdded(int index);
    // "清空" saves the catalog at once.
    void saveRequested();

private:
    void buildActions(QWidget* panelParent);
    QAction* makeAction(const char* name, const char* caption, const char* button = nullptr);
    void onCurrentChanged();
    // EntryObserver
    void currentEntryChanged(int previous, int current) override;
    bool prepareEdit();
    // Runs an edit with the view's own current-change reports held back, then selects `node`
    // and moves the session there once.
    template <class F> void edit(F&& f);
    void finishEdit(catalog::CatalogNode* select);
    void say(const std::string& utf8);
    bool ask(const char* utf8);
    void updateBinButtons();
    void deleteDataFiles(const std::vector<catalog::EntryRecord>& records, bool showProgress);
    bool needEntry();

    CatalogTreeView* view_;
    catalog::CatalogBook* book_ = nullptr;
    std::unique_ptr<CatalogModel> model_;
    std::unique_ptr<CatalogModel> binModel_;
    std::unique_ptr<CatalogModel> pickerModel_;
    catalog::CatalogTree pickerTree_;
    catalog::MarkSet marks_;
    catalog::AddSettings addSettings_;
    catalog::AddResult lastAdd_;
    catalog::SessionRights rights_ = catalog::SessionRights::localAuthor();
    std::filesystem::path templateFolder_;
    std::filesystem::path working_;
    std::function<void(const QString&)> message_;
    std::function<bool(const QString&)> confirm_;
    std::function<bool()> beforeEdit_;
    std::function<bool()> makeBook_;
    std::function<std::pair<bool, std::string>()> editor_;

    std::map<QString, QAction*> actions_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QMenu> context_;
    QToolBar* toolBar_ = nullptr;
    RecycleBinPanel* bin_ = nullptr; // owned by the panel parent
    NumberingPanel* numbering_ = nullptr;
    CategoryPicker* picker_ = nullptr;
    std::unique_ptr<BookSession> ownSession_;
    QPointer<BookSession> session_;
    // The current entry when the running edit began (the node: its index may move).
    catalog::CatalogNode* editStart_ = nullptr;
    int editStartIndex_ = -1;
    bool holding_ = false;
};

} // namespace qk::ui
