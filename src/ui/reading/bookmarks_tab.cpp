/*
 * The bookmarks tab of the catalog pane, holding three kinds of marks for the open book:
 * favourites kept in the book's bookmark tree, catalog bookmarks kept by entry index and id, and
 * in-page bookmarks holding a cursor offset or a searched text. bookOpened loads all three from
 * per-book files, and the add and delete actions save them back at once. Catalog edits move
 * catalog bookmarks to their entries' new indexes; added entries clear the in-page list. An
 * in-page jump to another entry waits in pendingJump_ until the display reports it is finished.
 */
#include "ui/reading/bookmarks_tab.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <unordered_map>

#include "catalog/catalog_file.h"
#include "catalog/content_kinds.h"
#include "ui/app/gbk_text.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"
#include "view/reading/favourites.h"

namespace qk::ui {

namespace fs = std::filesystem;

BookmarksTab::BookmarksTab(WindowParts parts) : QObject(parts.window), parts_(std::move(parts)) {
    // Page 3's layout is taken as a vertical box; the favourites tree gets twice the stretch of
    // each list.
    QWidget* page = parts_.catalog->page(3);
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    favourites_ = new QTreeWidget(page);
    favourites_->setObjectName(QStringLiteral("mlsqTreeView1"));
    favourites_->setHeaderHidden(true);
    layout->addWidget(favourites_, 2);
    auto* del = new QPushButton(tr8(view::kDeleteFavourite), page);
    del->setObjectName(QStringLiteral("Button5"));
    layout->addWidget(del);
    layout->addWidget(new QLabel(tr8(view::marktext::kCatalogLabel), page));
    catalogList_ = new QListWidget(page);
    catalogList_->setObjectName(QStringLiteral("ListBox4"));
    layout->addWidget(catalogList_, 1);
    layout->addWidget(new QLabel(tr8(view::marktext::kPageLabel), page));
    pageList_ = new QListWidget(page);
    pageList_->setObjectName(QStringLiteral("ListBox2"));
    layout->addWidget(pageList_, 1);
    auto* delMark = new QPushButton(tr8(view::marktext::kDelete), page);
    delMark->setObjectName(QStringLiteral("ColorButton4"));
    layout->addWidget(delMark);

    connect(del, &QPushButton::clicked, this, &BookmarksTab::Button5Click);
    connect(delMark, &QPushButton::clicked, this, &BookmarksTab::ColorButton4Click);
    connect(favourites_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A child item gives -1 here, which openFavourite ignores.
        openFavourite(favourites_->indexOfTopLevelItem(item));
    });
    connect(pageList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ListBox2Click(pageList_->row(item)); });

    // Each action is owned by the tab, named for action(), connected to its slot and kept in
    // actions_.
    auto make = [this](const char* text, const char* name, void (BookmarksTab::*slot)()) {
        auto* a = new QAction(tr8(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        actions_.append(a);
        return a;
    };
    QAction* fav = make(view::kAddFavourite, "A1", &BookmarksTab::A1Click);
    QAction* mark = make(view::marktext::kAddCatalog, "A2", &BookmarksTab::A2Click);
    QAction* inPage = make("添加页内书签", "N_sqadd", &BookmarksTab::addPageBookmark);
    QMenu* menu = parts_.menu(QStringLiteral("ViewMenu"), tr8("查看(&V)"));
    menu->addSeparator();
    for (QAction* a : {fav, mark, inPage})
        menu->addAction(a);
    // The favourite action also goes into the catalog context menu when there is one.
    if (QMenu* context = parts_.catalog->commands()->contextMenu()) context->addAction(fav);

    connect(parts_.session, &BookSession::bookOpened, this, &BookmarksTab::bookOpened);
    // New entries shift the indexes: the in-page lists are cleared, the catalog bookmarks
    // follow their entries by id.
    CatalogCommands* commands = parts_.catalog->commands();
    connect(commands, &CatalogCommands::entryAdded, this, [this] {
        if (pageMarks_ && pageMarks_->size() > 0) pageMarks_->clear();
        fillPageMarks();
    });
    connect(commands, &CatalogCommands::catalogEdited, this, &BookmarksTab::followCatalog);
    connect(parts_.session, &BookSession::bookClosing, this, [this] {
        favourites_->clear();
        catalogList_->clear();
        catalogMarks_.clear();
    });
    connect(parts_.content, &ContentArea::displayFinished, this, [this] {
        // The text is moved out and the member cleared before the search, so each display finishes
        // at most one pending jump.
        if (pendingJump_.empty()) return;
        const std::string text = std::move(pendingJump_);
        pendingJump_.clear();
        findInPage(text);
    });
}

BookmarksTab::~BookmarksTab() = default;

// Linear search by object name; nullptr when no action has it.
QAction* BookmarksTab::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name) return a;
    return nullptr;
}

fs::path BookmarksTab::favouritesPath() const {
    // An empty path means nowhere to save; callers then skip the write.
    if (!parts_.folders || parts_.state->bookId.empty()) return {};
    return view::favouritesFile(parts_.folders->settings, parts_.state->bookId);
}

void BookmarksTab::bookOpened() {
    catalog::CatalogBook* book = parts_.session->book();
    catalogMarks_.clear();
    catalogList_->clear();
    if (book) {
        // Favourites start empty and are filled only when the book's favourites file exists.
        book->bookmarks.clear();
        const fs::path file = favouritesPath();
        std::error_code ec;
        if (!file.empty() && fs::exists(file, ec))
            catalog::iniloadtree(*book, file, book->bookmarks, 0);
    }
    fillFavourites();
    if (parts_.folders)
        pageMarks_ = std::make_unique<view::PageBookmarks>(parts_.folders->home / "qksq",
                                                           parts_.state->bookId);
    if (pageMarks_) pageMarks_->load();
    fillPageMarks();
    // The catalog bookmarks of the last session, by their entry indexes.
    const fs::path marks = catalogMarksPath();
    if (book && !marks.empty()) {
        // Saved indexes that no longer name a node, or that the list refuses, are dropped.
        for (std::size_t i : view::loadCatalogBookmarks(marks)) {
            const catalog::CatalogNode* n = book->tree.nodeAt(i);
            if (n && catalogMarks_.add(n->name(), i, n->record().entryId()))
                catalogList_->addItem(fromGbk(n->name()));
        }
    }
}

void BookmarksTab::followCatalog() {
    catalog::CatalogBook* book = parts_.session->book();
    if (!book || catalogMarks_.list().empty()) return;
    std::unordered_map<std::string, std::size_t> indexOf;
    // Walking backwards lets the lowest index win when two nodes share an entry id.
    for (std::size_t i = book->tree.size(); i-- > 0;)
        indexOf[book->tree.nodeAt(i)->record().entryId()] = i;
    // Marks whose entry is gone are dropped; the rest take their entry's index and current name. A
    // mark at index 4 whose entry moves to 5 after an insert becomes 5, the list is rebuilt and
    // saved.
    view::CatalogBookmarks moved;
    for (const view::CatalogBookmark& b : catalogMarks_.list()) {
        auto it = indexOf.find(b.entryId);
        if (it != indexOf.end())
            moved.add(book->tree.nodeAt(it->second)->name(), it->second, b.entryId);
    }
    bool same = moved.list().size() == catalogMarks_.list().size();
    for (std::size_t i = 0; same && i < moved.list().size(); ++i)
        same = moved.list()[i].index == catalogMarks_.list()[i].index &&
               moved.list()[i].name == catalogMarks_.list()[i].name;
    // Nothing is redrawn or saved when every index and name is unchanged.
    if (same) return;
    catalogMarks_ = std::move(moved);
    catalogList_->clear();
    for (const view::CatalogBookmark& b : catalogMarks_.list())
        catalogList_->addItem(fromGbk(b.name));
    const fs::path file = catalogMarksPath();
    if (!file.empty()) view::saveCatalogBookmarks(file, catalogMarks_);
}

fs::path BookmarksTab::catalogMarksPath() const {
    if (!parts_.folders || parts_.state->bookId.empty()) return {};
    return view::catalogBookmarksFile(parts_.folders->home / "qksq", parts_.state->bookId);
}

void BookmarksTab::fillFavourites() {
    favourites_->clear();
    catalog::CatalogBook* book = parts_.session->book();
    if (!book) return;
    // Only top-level favourites are listed, so a row equals a top-level index.
    for (std::size_t i = 0; i < book->bookmarks.topLevelCount(); ++i)
        new QTreeWidgetItem(favourites_, {fromGbk(book->bookmarks.topLevel(i)->name())});
}

void BookmarksTab::A1Click() {
    catalog::CatalogBook* book = parts_.session->book();
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (!book || book->tree.empty() || !node) return;
    // A favourite the book refuses is neither saved nor listed.
    if (!view::addFavourite(*book, *node)) return;
    const fs::path file = favouritesPath();
    if (!file.empty()) catalog::savesqmldata(*book, file);
    fillFavourites();
}

void BookmarksTab::Button5Click() {
    catalog::CatalogBook* book = parts_.session->book();
    const int row = favourites_->indexOfTopLevelItem(favourites_->currentItem());
    if (!book || row < 0) return;
    // The favourite is removed, the file rewritten and the tree rebuilt from the book.
    book->bookmarks.remove(book->bookmarks.topLevel(static_cast<std::size_t>(row)));
    const fs::path file = favouritesPath();
    if (!file.empty()) catalog::savesqmldata(*book, file);
    fillFavourites();
}

void BookmarksTab::openFavourite(int row) {
    catalog::CatalogBook* book = parts_.session->book();
    if (!book || row < 0 || static_cast<std::size_t>(row) >= book->bookmarks.topLevelCount())
        return;
    const std::string id =
        book->bookmarks.topLevel(static_cast<std::size_t>(row))->record().entryId();
    // The id is looked up in the current tree, so a favourite follows its entry; no target means
    // no selection.
    if (auto target = view::favouriteTarget(book->tree, id))
        parts_.session->select(static_cast<int>(*target));
}

void BookmarksTab::A2Click() {
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (!node) return;
    // A refused mark changes neither the list nor the file.
    if (!catalogMarks_.add(node->name(), static_cast<std::size_t>(parts_.session->current()),
                           node->record().entryId()))
        return;
    catalogList_->addItem(fromGbk(node->name()));
    const fs::path file = catalogMarksPath();
    if (!file.empty())
        if (Status s = view::saveCatalogBookmarks(file, catalogMarks_); !s)
            emit message(QString::fromStdString(s.message()));
}

void BookmarksTab::addPageBookmark() {
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (!node || !pageMarks_) {
        emit message(tr8(view::marktext::kSelectLine));
        return;
    }
    // In the text view the mark is the cursor offset in decimal; in a web page it is the selected
    // text, trimmed.
    std::string position;
    RichTextView* text = parts_.content->textView();
    if (text && text->isVisible()) {
        position = std::to_string(text->editor()->textCursor().position());
    } else if (WebPageView* page = parts_.content->pageView()) {
        position = toGbk(page->webView()->selectedText().trimmed());
    }
    if (position.empty()) {
        emit message(tr8(view::marktext::kSelectLine));
        return;
    }
    if (Status s = pageMarks_->add(static_cast<std::size_t>(parts_.session->current()), position);
        !s) {
        emit message(QString::fromStdString(s.message()));
        return;
    }
    fillPageMarks();
    emit message(tr8(view::marktext::kAdded));
}

void BookmarksTab::fillPageMarks() {
    pageList_->clear();
    catalog::CatalogBook* book = parts_.session->book();
    if (!pageMarks_ || !book) return;
    // The lines get names through the lookup; an index without a node gives an empty name.
    for (const std::string& line : pageMarks_->lines([book](std::size_t i) {
             const catalog::CatalogNode* n = book->tree.nodeAt(i);
             return n ? n->name() : std::string();
         }))
        pageList_->addItem(fromGbk(line));
}

void BookmarksTab::findInPage(const std::string& position) {
    RichTextView* text = parts_.content->textView();
    if (text && text->isVisible()) {
        // Digits alone mean a cursor offset: "125" moves the cursor, any other text is searched
        // for.
        bool number =
            !position.empty() && position.find_first_not_of("0123456789") == std::string::npos;
        QTextCursor c = text->editor()->textCursor();
        if (number) {
            c.setPosition(
                std::min(std::stoi(position), text->editor()->document()->characterCount() - 1));
            text->editor()->setTextCursor(c);
        } else {
            text->editor()->find(fromGbk(position));
        }
        text->editor()->setFocus();
        return;
    }
    if (WebPageView* page = parts_.content->pageView())
        page->webView()->findText(fromGbk(position));
}

void BookmarksTab::ListBox2Click(int row) {
    if (!pageMarks_ || row < 0 || static_cast<std::size_t>(row) >= pageMarks_->size()) return;
    auto index = pageMarks_->index(static_cast<std::size_t>(row));
    if (!index) return;
    const std::string position = pageMarks_->position(static_cast<std::size_t>(row));
    // On the entry already shown the jump runs now; otherwise it waits for the display to finish.
    if (static_cast<int>(*index) == parts_.session->current()) {
        findInPage(position);
        return;
    }
    pendingJump_ = position;
    // When the entry is not shown, the pending jump is dropped so a later display does not use it.
    if (parts_.session->select(static_cast<int>(*index)) != BookSession::SelectResult::Shown)
        pendingJump_.clear();
}

void BookmarksTab::ColorButton4Click() {
    const int row = pageList_->currentRow();
    // With no current row, currentRow() is -1 and nothing is removed.
    if (!pageMarks_ || row < 0) return;
    if (Status s = pageMarks_->remove(static_cast<std::size_t>(row)); !s)
        emit message(QString::fromStdString(s.message()));
    // The list is refilled even after a failed removal, so it always matches the stored marks.
    fillPageMarks();
}

} // namespace qk::ui
