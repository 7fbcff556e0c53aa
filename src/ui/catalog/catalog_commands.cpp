/*
 * Binds every catalog editing command to the tree view, its menus, tool bar and panels. Most
 * tree-changing commands run their core call inside edit(), which first lets beforeEdit_ save the
 * shown entry. It then holds back the view's current-change reports, and afterwards reselects one
 * node and moves the session once. Refusals and caught exceptions reach the user through say().
 * Three models show the book's tree, its recycle bin and a picker tree filled on demand. The
 * selection and the BookSession follow each other: onCurrentChanged pushes the user's choice, and
 * currentEntryChanged pulls the session's moves, with holding_ stopping the echo.
 */
#include "ui/catalog/catalog_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <exception>
#include <optional>

#include "catalog/editing/categories.h"
#include "catalog/editing/counts.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/new_entry_template.h"
#include "catalog/editing/numbering.h"
#include "catalog/editing/recycle_bin.h"
#include "catalog/editing/rename_entry.h"
#include "catalog/editing/sorting.h"
#include "store/entry_files.h"
#include "ui/app/gbk_text.h"
#include "ui/catalog/catalog_model.h"
#include "ui/catalog/catalog_panels.h"
#include "ui/catalog/catalog_texts.h"
#include "ui/catalog/catalog_tree_view.h"

namespace qk::ui {

using catalog::CatalogNode;
namespace t = catalogtexts;

namespace {
// indexOf's answer for a node that is not in the tree; turned into -1 wherever an entry index is
// returned.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
}

CatalogCommands::CatalogCommands(CatalogTreeView* view, QWidget* panelParent, BookSession* session)
    : QObject(view), view_(view), model_(std::make_unique<CatalogModel>()),
      binModel_(std::make_unique<CatalogModel>()), pickerModel_(std::make_unique<CatalogModel>()) {
    // Without a window session the commands make and own one. setBook then lends it each book.
    if (!session) {
        ownSession_ = std::make_unique<BookSession>();
        session = ownSession_.get();
    }
    session_ = session;
    // Registered so currentEntryChanged hears the session's moves; the destructor unregisters.
    session_->addObserver(this);
    view_->setModel(model_.get());
    // In-place renames commit here; the returned flag tells the model whether the rename took.
    // With no book open, nothing is renamed.
    model_->setRenameHandler([this](CatalogNode* node, const std::string& name) {
        if (!book_) return false;
        const catalog::EditResult r = catalog::renameEntry(*book_, node, name);
        if (r.done()) emit catalogEdited();
        return r.done();
    });
    model_->setDropHandler([this](CatalogNode* node, CatalogNode* target, catalog::DropHit hit) {
        return dropEntry(node, target, hit);
    });
    // Only the main catalog model allows in-place editing; the bin and picker views are for
    // choosing.
    binModel_->setEditable(false);
    pickerModel_->setEditable(false);
    // pickerTree_ is owned by this object, so the picker model can view it for its whole life.
    // openCategoryPicker refills it.
    pickerModel_->setTree(&pickerTree_);
    // Default prompts are message boxes over the view's window; setMessenger and setConfirmer
    // replace them.
    message_ = [this](const QString& text) {
        QMessageBox::information(view_->window(), QString(), text);
    };
    confirm_ = [this](const QString& text) {
        return QMessageBox::question(view_->window(), QString(), text,
                                     QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };

    // The user's selection changes drive the session through onCurrentChanged.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CatalogCommands::onCurrentChanged);
    // Clicks go to the mark set.
    connect(view_, &CatalogTreeView::entryClicked, this,
            [this](const QModelIndex& index, catalog::ClickKind kind) {
                markClick(model_->nodeOf(index), kind);
            });
    // View-level drops take the same path as the model's drop handler.
    connect(view_, &CatalogTreeView::entryDropped, this,
            [this](const QModelIndex& source, const QModelIndex& target, catalog::DropHit hit) {
                dropEntry(model_->nodeOf(source), model_->nodeOf(target), hit);
            });
    buildActions(panelParent);
}

CatalogCommands::~CatalogCommands() {
    if (session_) session_->removeObserver(this);
    // The models stop observing trees they do not own before those go. Nobody is told of
    // that reset: the window around may be half destroyed by now. Deleting the models still
    // reports their end to the views that outlive them.
    for (CatalogModel* m : {model_.get(), binModel_.get(), pickerModel_.get()}) {
        // Signals are blocked only around the reset, and the earlier blocking state is restored.
        const bool was = m->blockSignals(true);
        m->setTree(nullptr);
        m->blockSignals(was);
    }
}

// Each action is registered in actions_ under its object name so action() can find it. With a
// button name it also goes on the tool bar, and that name is given to its tool button, so the tool
// bar must already exist.
QAction* CatalogCommands::makeAction(const char* name, const char* caption, const char* button) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    actions_[a->objectName()] = a;
    if (button) {
        toolBar_->addAction(a);
        if (QWidget* w = toolBar_->widgetForAction(a))
            w->setObjectName(QString::fromLatin1(button));
    }
    return a;
}

QAction* CatalogCommands::action(const QString& objectName) const {
    auto it = actions_.find(objectName);
    return it == actions_.end() ? nullptr : it->second;
}

// The tool bar is created before any makeAction call, because makeAction adds buttons to it.
void CatalogCommands::buildActions(QWidget* panelParent) {
    toolBar_ = new QToolBar(view_);
    toolBar_->setObjectName(QStringLiteral("CatalogToolBar"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menu_ = std::make_unique<QMenu>(QString::fromUtf8(t::kMenu));
    menu_->setObjectName(QStringLiteral("CatalogMenu"));

    using catalog::AddMode;
    auto* n14 = makeAction("N14", t::kAddAfter, "SpeedButton39");
    auto* n15 = makeAction("N15", t::kAddChild, "SpeedButton40");
    auto* n16 = makeAction("N16", t::kInsertBefore, "SpeedButton41");
    auto* n18 = makeAction("N18", t::kRename, "SpeedButton43");
    auto* n19 = makeAction("N19", t::kDelete, "SpeedButton42");
    auto* m1 = makeAction("M1", t::kMove);
    connect(n14, &QAction::triggered, this, [this] { addEntry(AddMode::after); });
    connect(n15, &QAction::triggered, this, [this] { addEntry(AddMode::child); });
    connect(n16, &QAction::triggered, this, [this] { addEntry(AddMode::before); });
    connect(n18, &QAction::triggered, this, &CatalogCommands::renameSelected);
    connect(n19, &QAction::triggered, this, &CatalogCommands::deleteSelected);
    connect(m1, &QAction::triggered, this, [this] {
        if (!needEntry()) return;
        view_->setFocus();
        view_->startEntryDrag();
    });

    // The row index becomes moveSelected's direction, so the order must stay up, down, left,
    // right, top, bottom (0 to 5). Each name serves as both action and button name.
    const char* moves[][2] = {{"SpeedButton35", t::kUp},   {"SpeedButton36", t::kDown},
                              {"SpeedButton37", t::kLeft}, {"SpeedButton38", t::kRight},
                              {"Speedtop", t::kTop},       {"Speedbom", t::kBottom}};
    for (int i = 0; i < 6; ++i) {
        auto* a = makeAction(moves[i][0], moves[i][1], moves[i][0]);
        connect(a, &QAction::triggered, this, [this, i] { moveSelected(i); });
    }
    // Two bin actions open the same panel; updateBinButtons keeps exactly one of them visible,
    // according to recycleBinFull.
    auto* empty = makeAction("SpeedButton98", t::kRecycleBin, "SpeedButton98");
    auto* full = makeAction("SpeedButton99", t::kRecycleBin, "SpeedButton99");
    connect(empty, &QAction::triggered, this, &CatalogCommands::openRecycleBin);
    connect(full, &QAction::triggered, this, &CatalogCommands::openRecycleBin);
    auto* props = makeAction("S1", t::kProperties, "SpeedButton45");
    connect(props, &QAction::triggered, this, &CatalogCommands::propertiesRequested);

    auto* counts = makeAction("N143", t::kCounts);
    connect(counts, &QAction::triggered, this, &CatalogCommands::showCounts);
    auto* asc = makeAction("SortAscending", t::kAscending);
    auto* desc = makeAction("SortDescending", t::kDescending);
    connect(asc, &QAction::triggered, this, [this] { sortCatalog(true); });
    connect(desc, &QAction::triggered, this, [this] { sortCatalog(false); });
    auto* numbering = makeAction("NumberingMenu", t::kNumbering);
    connect(numbering, &QAction::triggered, this, &CatalogCommands::openNumbering);
    auto* n69 = makeAction("N69", t::kSetCategory);
    auto* n35 = makeAction("N35", t::kClearCategory);
    auto* n70 = makeAction("N70", t::kFileUnderCategory);
    connect(n69, &QAction::triggered, this, [this] { setCategory(true); });
    connect(n35, &QAction::triggered, this, [this] { setCategory(false); });
    connect(n70, &QAction::triggered, this, &CatalogCommands::openCategoryPicker);

    for (QAction* a : {n14, n15, n16, n18, n19, m1})
        menu_->addAction(a);
    menu_->addSeparator();
    // The move actions are looked up by name, so the menu shares the tool bar's actions.
    for (const char* name : {"SpeedButton35", "SpeedButton36", "SpeedButton37", "SpeedButton38",
                             "Speedtop", "Speedbom"})
        menu_->addAction(action(QString::fromLatin1(name)));
    menu_->addSeparator();
    QMenu* sort = menu_->addMenu(QString::fromUtf8(t::kSort));
    sort->addAction(asc);
    sort->addAction(desc);
    menu_->addAction(numbering);
    menu_->addAction(counts);
    menu_->addSeparator();
    for (QAction* a : {n69, n35, n70})
        menu_->addAction(a);
    menu_->addSeparator();
    menu_->addAction(full);
    menu_->addAction(props);

    context_ = std::make_unique<QMenu>();
    context_->setObjectName(QStringLiteral("CatalogContextMenu"));
    for (QAction* a : {n14, n15, n16, n18, n19, m1})
        context_->addAction(a);
    context_->addSeparator();
    for (QAction* a : {n69, n35, n70, numbering, counts, props})
        context_->addAction(a);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // With no current entry the menu still opens; it is suppressed only when the current entry may
    // not be edited under rights_.
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        CatalogNode* n = currentNode();
        // The reading menu comes with the reading work; readers without edit rights get none.
        if (n && !catalog::mayEdit(rights_, n->record())) return;
        context_->popup(view_->viewport()->mapToGlobal(pos));
    });

    // The panels are parented to panelParent, which owns them. Closing a panel with reject emits
    // panelOpened(false), so the window is enabled again.
    bin_ = new RecycleBinPanel(panelParent);
    bin_->tree()->setModel(binModel_.get());
    connect(bin_->restoreButton(), &QPushButton::clicked, this, &CatalogCommands::restoreFromBin);
    connect(bin_->restoreAllButton(), &QPushButton::clicked, this,
            &CatalogCommands::restoreAllFromBin);
    connect(bin_->purgeButton(), &QPushButton::clicked, this, &CatalogCommands::purgeFromBin);
    connect(bin_->emptyButton(), &QPushButton::clicked, this, &CatalogCommands::emptyRecycleBin);
    connect(bin_->closeButton(), &QPushButton::clicked, this, &CatalogCommands::closeRecycleBin);
    connect(bin_, &QDialog::rejected, this, &CatalogCommands::closeRecycleBin);

    numbering_ = new NumberingPanel(panelParent);
    connect(numbering_->okButton(), &QPushButton::clicked, this, &CatalogCommands::Button54Click);
    connect(numbering_, &QDialog::rejected, this, [this] { emit panelOpened(false); });

    picker_ = new CategoryPicker(panelParent);
    picker_->tree()->setModel(pickerModel_.get());
    connect(picker_->okButton(), &QPushButton::clicked, this, &CatalogCommands::Button46Click);
    connect(picker_, &QDialog::rejected, this, [this] { emit panelOpened(false); });
    // Sets the starting bin button with no book: recycleBinFull is not asked, so SpeedButton98
    // shows.
    updateBinButtons();
}

// holding_ keeps the model resets from moving the session. lastAdd_ may still name a node of the
// previous book, so it is cleared.
void CatalogCommands::setBook(catalog::CatalogBook* book) {
    holding_ = true;
    book_ = book;
    lastAdd_ = {};
    marks_.reset();
    model_->setTree(book ? &book->tree : nullptr);
    binModel_->setTree(book ? &book->recycleBin : nullptr);
    pickerTree_.clear();
    holding_ = false;
    // Only an owned session is handed the book, and it shows entry 0 when the tree has entries. A
    // window session is left to the window.
    if (ownSession_) {
        ownSession_->openBorrowed(book);
        if (book && !book->tree.empty()) ownSession_->show(0, this);
    }
    // The view mirrors the session's entry only when the session holds this book; otherwise the
    // selection is cleared.
    selectEntry(session_->book() == book ? session_->current() : -1);
    updateBinButtons();
}

CatalogNode* CatalogCommands::currentNode() const {
    return model_->nodeOf(view_->currentIndex());
}

// Returns the tree-order index from indexOf, or -1 when there is no book, no current node, or the
// node is not in the tree.
int CatalogCommands::currentEntry() const {
    CatalogNode* n = currentNode();
    if (!n || !book_) return -1;
    const std::size_t i = book_->tree.indexOf(n);
    return i == kNone ? -1 : static_cast<int>(i);
}

// holding_ stops setCurrentIndex from bouncing into onCurrentChanged and moving the session again.
// A negative index or no book clears the selection.
void CatalogCommands::selectEntry(int index) {
    holding_ = true;
    CatalogNode* n =
        (book_ && index >= 0) ? book_->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
    if (n) {
        const QModelIndex i = model_->indexOf(n);
        view_->setCurrentIndex(i);
        view_->scrollTo(i);
    } else {
        view_->setCurrentIndex({});
    }
    holding_ = false;
}

// The session moved; the view follows only while the session shows this book.
void CatalogCommands::currentEntryChanged(int, int current) {
    if (session_ && session_->book() == book_) selectEntry(current);
}

// For example, the user clicks entry 5 while the session shows 3. select(5) may put the save
// question; on Cancel it does not return Shown, and the view goes back to 3.
void CatalogCommands::onCurrentChanged() {
    if (holding_ || !session_ || session_->book() != book_) return;
    const int index = currentEntry();
    if (index == session_->current()) return;
    if (index < 0) {
        session_->show(-1, this);
        return;
    }
    // Refused or kept by the save question: the selection goes back.
    if (session_->select(index, this) != BookSession::SelectResult::Shown)
        selectEntry(session_->current());
}

// Empty messages stay silent, so callers can pass a core result's message whether or not it holds
// anything.
void CatalogCommands::say(const std::string& utf8) {
    if (!utf8.empty() && message_) message_(QString::fromStdString(utf8));
}

// Without a confirmer every question counts as Cancel.
bool CatalogCommands::ask(const char* utf8) {
    return confirm_ ? confirm_(QString::fromUtf8(utf8)) : false;
}

bool CatalogCommands::needEntry() {
    if (book_ && currentNode()) return true;
    say(catalog::msg::kNoEntries);
    return false;
}

// Without a beforeEdit_ hook every edit may proceed.
bool CatalogCommands::prepareEdit() {
    if (!book_) return false;
    return !beforeEdit_ || beforeEdit_();
}

// The start node and index are taken before f runs, because f may insert or delete entries and
// shift the indexes. An exception resets holding_, shows its text and skips finishEdit.
template <class F> void CatalogCommands::edit(F&& f) {
    if (!prepareEdit()) return;
    editStartIndex_ = session_ ? session_->current() : -1;
    editStart_ = session_ ? session_->currentNode() : nullptr;
    std::optional<CatalogNode*> select;
    holding_ = true;
    try {
        select = f();
    } catch (const std::exception& e) {
        holding_ = false;
        say(e.what());
        return;
    }
    holding_ = false;
    // The start entry is reselected only if it is still in the tree.
    if (!select) {
        // Refused or nothing done: the old entry stays selected.
        if (editStart_ && currentNode() != editStart_ && book_ &&
            book_->tree.indexOf(editStart_) != kNone)
            selectEntry(static_cast<int>(book_->tree.indexOf(editStart_)));
        return;
    }
    finishEdit(*select);
}

// A null or vanished node gives -1 and clears the selection. The session is moved only when the
// node or its index changed. For example, a sort that moves the kept entry from index 2 to 7 calls
// show(7).
void CatalogCommands::finishEdit(CatalogNode* select) {
    const std::size_t i = (select && book_) ? book_->tree.indexOf(select) : kNone;
    const int now = i == kNone ? -1 : static_cast<int>(i);
    selectEntry(now);
    updateBinButtons();
    emit catalogEdited();
    // The shown entry's edits were saved before the edit: the session moves without asking,
    // also when another entry took the index (inserted before it, or it was deleted).
    if (session_ && (select != editStart_ || now != editStartIndex_)) session_->show(now, this);
}

// At most one of the two bin actions is visible at a time.
void CatalogCommands::updateBinButtons() {
    const bool full = book_ && catalog::recycleBinFull(*book_);
    if (auto* a = action(QStringLiteral("SpeedButton98"))) a->setVisible(!full);
    if (auto* a = action(QStringLiteral("SpeedButton99"))) a->setVisible(full);
}

// --- Adding, renaming, deleting, moving -------------------------------------------------

void CatalogCommands::addEntry(catalog::AddMode mode, const std::string& file,
                               const std::string& name) {
    // Without a book the first entry starts one where the window's owner says.
    if (!book_ && (!makeBook_ || !makeBook_() || !book_)) {
        say(catalog::msg::kNoEntries);
        return;
    }
    // added stays null when myaddml refused or edit() stopped early; then nothing more happens.
    CatalogNode* added = nullptr;
    edit([&]() -> std::optional<CatalogNode*> {
        catalog::AddRequest req;
        req.mode = mode;
        req.selected = currentNode();
        req.file = file;
        req.name = name;
        // The editor hook supplies whether the rich-text view is shown and its text, for naming
        // the new entry.
        if (editor_) std::tie(req.richTextShown, req.editorText) = editor_();
        // The new-entry template is offered only for "after" additions without a file, when a
        // template folder is set. Its path is passed in GBK.
        if (mode == catalog::AddMode::after && file.empty() && !templateFolder_.empty()) {
            const auto tmpl = catalog::findNewEntryTemplate(templateFolder_);
            if (tmpl.exists) req.templateFile = gbk::fromUtf8(tmpl.file.string());
        }
        const catalog::AddResult r = catalog::myaddml(*book_, req, addSettings_);
        if (r.refused()) {
            say(r.message);
            return std::nullopt;
        }
        added = r.node;
        lastAdd_ = r;
        return r.node;
    });
    // entryAdded is emitted after finishEdit selected the new node, so currentEntry() is that
    // node's index.
    if (!added) return;
    emit entryAdded(currentEntry());
    // The new entry's name is edited at once.
    view_->edit(model_->indexOf(added));
}

// Only opens the view's in-place editor; the rename itself goes through the handler set in the
// constructor.
void CatalogCommands::renameSelected() {
    if (!needEntry()) return;
    view_->edit(view_->currentIndex());
}

// deleteToRecycleBin also receives the mark set. The node it returns becomes the selection.
void CatalogCommands::deleteSelected() {
    if (!needEntry()) return;
    edit([&]() -> std::optional<CatalogNode*> {
        const catalog::EditResult r = catalog::deleteToRecycleBin(*book_, currentNode(), marks_);
        if (r.refused()) say(r.message);
        if (!r.done()) return std::nullopt;
        return r.node;
    });
}

// Any direction outside 0 to 4 moves to the bottom. The same node is returned, so finishEdit
// follows it to its new index.
void CatalogCommands::moveSelected(int direction) {
    if (!needEntry()) return;
    edit([&]() -> std::optional<CatalogNode*> {
        CatalogNode* n = currentNode();
        catalog::EditResult r;
        switch (direction) {
        case 0:
            r = catalog::moveUp(*book_, n);
            break;
        case 1:
            r = catalog::moveDown(*book_, n);
            break;
        case 2:
            r = catalog::moveLeft(*book_, n);
            break;
        case 3:
            r = catalog::moveRight(*book_, n);
            break;
        case 4:
            r = catalog::moveTop(*book_, n);
            break;
        default:
            r = catalog::moveBottom(*book_, n);
            break;
        }
        if (r.refused()) say(r.message);
        if (!r.done()) return std::nullopt;
        return n;
    });
}

// Returns whether the drop took effect.
bool CatalogCommands::dropEntry(CatalogNode* node, CatalogNode* target, catalog::DropHit hit) {
    if (!book_ || !node) return false;
    bool done = false;
    edit([&]() -> std::optional<CatalogNode*> {
        const catalog::EditResult r = catalog::dropEntry(*book_, node, target, hit);
        if (r.refused()) say(r.message);
        if (!r.done()) return std::nullopt;
        done = true;
        // The current entry follows the moved node unless a group operation is in progress.
        return marks_.groupInProgress() ? editStart_ : node;
    });
    return done;
}

// A plain click with nothing marked leaves the marks alone. Otherwise the mark set is told whether
// the clicked entry is editable under rights_.
void CatalogCommands::markClick(CatalogNode* clicked, catalog::ClickKind kind) {
    if (!book_ || !clicked) return;
    if (kind == catalog::ClickKind::plain && !marks_.any()) return;
    marks_.click(book_->tree, currentNode(), clicked, kind,
                 catalog::mayEdit(rights_, clicked->record()));
}

// --- Counts, sorting -----------------------------------------------------------------------

void CatalogCommands::showCounts() {
    // Needs a book but not a current entry; countsMessage may receive a null node.
    if (!book_) {
        say(catalog::msg::kNoEntries);
        return;
    }
    say(catalog::countsMessage(book_->tree, currentNode()).message);
}

// keep is returned even when sortCatalog refused, so finishEdit runs and follows the kept node to
// its new index.
void CatalogCommands::sortCatalog(bool ascending) {
    if (!needEntry()) return;
    edit([&]() -> std::optional<CatalogNode*> {
        CatalogNode* keep = currentNode();
        const catalog::EditResult r = catalog::sortCatalog(
            *book_, ascending ? catalog::SortOrder::ascending : catalog::SortOrder::descending);
        if (r.refused()) say(r.message);
        return keep;
    });
}

// --- Recycle bin ---------------------------------------------------------------------------

void CatalogCommands::openRecycleBin() {
    // Clears the progress text left by an earlier empty.
    if (!book_) return;
    bin_->progressLabel()->clear();
    bin_->show();
    bin_->raise();
    emit panelOpened(true);
}

// Bin work may have changed whether the bin is full, so the buttons are recomputed.
void CatalogCommands::closeRecycleBin() {
    bin_->hide();
    updateBinButtons();
    emit panelOpened(false);
}

// With nothing chosen in the bin, its first top-level entry is restored, relative to the current
// node. An empty bin does nothing.
void CatalogCommands::restoreFromBin() {
    if (!book_) return;
    CatalogNode* binNode = binModel_->nodeOf(bin_->tree()->currentIndex());
    if (!binNode) binNode = book_->recycleBin.firstTopLevel();
    if (!binNode) return;
    edit([&]() -> std::optional<CatalogNode*> {
        const catalog::EditResult r = catalog::restoreFromBin(*book_, binNode, currentNode());
        if (r.refused()) say(r.message);
        if (!r.done()) return std::nullopt;
        return r.node ? r.node : currentNode();
    });
}

// Afterwards the former current entry stays selected; if there was none, the first top-level entry
// is selected.
void CatalogCommands::restoreAllFromBin() {
    if (!book_ || book_->recycleBin.empty()) return;
    edit([&]() -> std::optional<CatalogNode*> {
        CatalogNode* keep = currentNode();
        const catalog::EditResult r = catalog::restoreAllFromBin(*book_, keep);
        if (r.refused()) say(r.message);
        if (!r.done()) return std::nullopt;
        return keep ? keep : book_->tree.firstTopLevel();
    });
}

// With no working folder no data files are touched on disk, though the catalog change stands.
// processEvents excludes user input, so no other command can start mid-purge.
void CatalogCommands::deleteDataFiles(const std::vector<catalog::EntryRecord>& records,
                                      bool showProgress) {
    if (working_.empty()) return;
    int number = 0;
    for (const auto& rec : records) {
        if (showProgress) {
            // A long purge keeps the panel painted and tells how far it got.
            bin_->progressLabel()->setText(QString::fromUtf8(catalog::msg::kBinDeleting) +
                                           QLatin1Char(' ') + QString::number(++number));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        store::deleteEntryFiles(working_, rec);
    }
}

// Not run through edit(): beforeEdit_ is not called and the selection is not moved. The files
// listed by the result are deleted after the catalog call, and catalogEdited is emitted either
// way.
void CatalogCommands::purgeFromBin() {
    if (!book_) return;
    CatalogNode* binNode = binModel_->nodeOf(bin_->tree()->currentIndex());
    if (!binNode || !ask(catalog::msg::kAskBinDelete)) return;
    try {
        const catalog::BinPurge r = catalog::purgeFromBin(*book_, binNode);
        if (r.refused()) say(r.message);
        deleteDataFiles(r.filesToDelete, false);
    } catch (const std::exception& e) {
        say(e.what());
    }
    updateBinButtons();
    emit catalogEdited();
}

// Shows progress per record, and asks for an immediate catalog save when the core says so.
void CatalogCommands::emptyRecycleBin() {
    if (!book_ || !ask(catalog::msg::kAskBinEmpty)) return;
    try {
        const catalog::BinPurge r = catalog::emptyRecycleBin(*book_);
        deleteDataFiles(r.filesToDelete, true);
        if (r.saveCatalogNow) emit saveRequested();
    } catch (const std::exception& e) {
        say(e.what());
    }
    updateBinButtons();
    emit catalogEdited();
}

// --- Numbering and categories ----------------------------------------------------------------

void CatalogCommands::openNumbering() {
    // The panel only collects fields; Button54Click applies them to the marked entries.
    if (!needEntry()) return;
    numbering_->show();
    numbering_->raise();
    emit panelOpened(true);
}

// The panel text goes to the core as GBK. The start and digits it returns are written back into
// the boxes. The panel closes whatever the result.
void CatalogCommands::Button54Click() {
    if (!book_) return;
    catalog::NumberingFields fields;
    fields.prefix = toGbk(numbering_->prefix()->text());
    fields.start = toGbk(numbering_->start()->text());
    fields.digits = toGbk(numbering_->digits()->text());
    const catalog::NumberingResult r = catalog::numberMarkedEntries(*book_, marks_, fields);
    numbering_->start()->setText(fromGbk(r.fields.start));
    numbering_->digits()->setText(fromGbk(r.fields.digits));
    if (r.refused()) say(r.message);
    if (r.done()) emit catalogEdited();
    numbering_->hide();
    emit panelOpened(false);
}

// Not run through edit(). The core's message is always passed on; an empty one stays silent.
void CatalogCommands::setCategory(bool on) {
    if (!needEntry()) return;
    const catalog::EditResult r = catalog::setCategory(*book_, currentNode(), on);
    if (r.done()) emit catalogEdited();
    say(r.message);
}

// pickerTree_ is refilled from the book's tree. A refusal leaves the picker closed; otherwise its
// first entry is preselected.
void CatalogCommands::openCategoryPicker() {
    if (!needEntry()) return;
    const catalog::EditResult r = catalog::fillCategoryPicker(book_->tree, pickerTree_);
    if (r.refused()) {
        say(r.message);
        return;
    }
    if (CatalogNode* first = pickerTree_.firstTopLevel())
        picker_->tree()->setCurrentIndex(pickerModel_->indexOf(first));
    picker_->show();
    picker_->raise();
    emit panelOpened(true);
}

// The picked row is mapped back to its category in the book's tree. With "recent" checked, the
// days text is used instead of the current entry. With no category the picker just closes.
void CatalogCommands::Button46Click() {
    if (!book_) return;
    CatalogNode* pick = pickerModel_->nodeOf(picker_->tree()->currentIndex());
    CatalogNode* category = pick ? catalog::categoryOfPick(book_->tree, pick) : nullptr;
    if (category) {
        edit([&]() -> std::optional<CatalogNode*> {
            CatalogNode* keep = currentNode();
            catalog::EditResult r;
            if (picker_->recentBox()->isChecked())
                r = catalog::fileRecentUnderCategory(*book_, category,
                                                     toGbk(picker_->days()->text()));
            else
                r = catalog::fileUnderCategory(*book_, category, keep);
            if (r.refused()) say(r.message);
            return keep;
        });
    }
    picker_->hide();
    emit panelOpened(false);
}

} // namespace qk::ui
