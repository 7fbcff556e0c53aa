/*
 * Ties the text formatting tools and the link controller into the main window. It builds the text
 * tool bar, the format menu, the text view's context menu and the catalog's reader menu. update
 * keeps their actions enabled to match the view in front, the shown entry and the run's mode, and
 * it runs on each relevant signal and before menus open. It also converts text entries to HTML
 * pages through a temporary file and writes paragraph defaults into the open book's display
 * settings file. The tool bar and menu must be built before the context menus, and
 * setHistoryActions needs the context menu already built.
 */
#include "ui/text/text_tools_area.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

#include "import/entry_content.h"
#include "shell/display_settings.h"
#include "shell/safe_path.h"
#include "store/entry_save.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/links/link_texts.h"
#include "ui/links/text_link_controller.h"
#include "ui/links/tree_link_catalog.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"
#include "ui/text/copy_guard.h"
#include "ui/text/menu_texts.h"
#include "ui/text/text_format_settings.h"
#include "ui/text/text_format_tools.h"
#include "ui/text/text_tool_state.h"
#include "view/content_kind.h"
#include "view/links/link_resolver.h"
#include "view/text_format_record.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// The open book's catalog as the link editor's copy sees it; follows whatever book is open.
class BookLinkCatalog : public QObject, public view::LinkCatalog {
public:
    // Keeps only the session, so every answer comes from whatever book is open when the question
    // is asked, and a newly opened book needs no rewiring.
    BookLinkCatalog(BookSession* session, QObject* parent) : QObject(parent), session_(session) {}
    int count() const override {
        const catalog::CatalogTree* tree = this->tree();
        // Without an open book the catalog is empty.
        return tree ? TreeLinkCatalog(*tree).count() : 0;
    }
    std::string baseName(int i) const override { return ask(&LinkCatalog::baseName, i); }
    std::string name(int i) const override { return ask(&LinkCatalog::name, i); }
    int readingLevel(int i) const override { return ask(&LinkCatalog::readingLevel, i); }
    std::optional<int> parent(int i) const override { return ask(&LinkCatalog::parent, i); }
    std::optional<int> previousSibling(int i) const override {
        return ask(&LinkCatalog::previousSibling, i);
    }
    std::optional<int> nextSibling(int i) const override {
        return ask(&LinkCatalog::nextSibling, i);
    }

private:
    // Readers follow the links of an online book as well.
    const catalog::CatalogTree* tree() const {
        return session_->book() ? &session_->book()->tree : nullptr;
    }
    // Asks the book open now; without a book every answer is empty.
    template <typename R> R ask(R (LinkCatalog::*question)(int) const, int i) const {
        const catalog::CatalogTree* tree = this->tree();
        // R{} gives an empty string, 0 or no value.
        if (!tree) return R{};
        // A fresh TreeLinkCatalog over the current tree is built for each question; nothing is
        // cached.
        const TreeLinkCatalog links(*tree);
        return (links.*question)(i);
    }
    BookSession* session_;
};

// Tool buttons carry the names of the buttons they stand for, so the language file finds them.
void addButton(QToolBar* bar, QAction* action, const QString& buttonName) {
    bar->addAction(action);
    // widgetForAction can return null; the action is then on the bar without a named widget.
    if (QWidget* w = bar->widgetForAction(action)) w->setObjectName(buttonName);
}

catalog::CatalogBook* localBook(const BookSession& session) {
    // An online book counts as no book here, so editing, converting and storing settings all stop
    // for it.
    return session.isLocal() ? session.book() : nullptr;
}

} // namespace

TextToolsArea::TextToolsArea(WindowParts parts, std::function<bool()> saveCatalog)
    : QObject(parts.window), parts_(std::move(parts)), saveCatalog_(std::move(saveCatalog)) {
    ContentArea* content = parts_.content;
    // Both the tools and this object belong to the main window; the tools act on the text view's
    // editor.
    tools_ = new TextFormatTools(content->textView()->editor(), parts_.window);
    tools_->setObjectName(QStringLiteral("TextFormatTools"));
    // The link controller exists from the start: it also follows the links readers click.
    links_ = new TextLinkController(content->textView()->editor(), content->textView());
    links_->setObjectName(QStringLiteral("TextLinkController"));
    // The link catalog is a child of the controller, which owns it.
    links_->setCatalog(new BookLinkCatalog(parts_.session, links_));
    // While the link editor is open the menus and the catalog wait for it.
    connect(links_, &TextLinkController::editorOpened, this, [this] {
        parts_.window->menuBar()->setEnabled(false);
        parts_.catalog->setEnabled(false);
    });
    connect(links_, &TextLinkController::editorClosed, this, [this] {
        parts_.window->menuBar()->setEnabled(true);
        parts_.catalog->setEnabled(true);
    });
    connect(links_, &TextLinkController::failed, this,
            [this](const QString& text) { parts_.notices->mymessage(text); });

    // Order matters: buildContextMenus finds the insert-link actions in editActions_, which
    // buildToolsAndMenu fills.
    buildToolsAndMenu();
    buildContextMenus();

    // The commands follow the view in front, the shown entry and the open book.
    connect(content, &ContentArea::activeViewChanged, this, &TextToolsArea::update);
    connect(content, &ContentArea::displayFinished, this, &TextToolsArea::update);
    connect(content, &ContentArea::catalogReadOnlyChanged, this, &TextToolsArea::update);
    connect(parts_.session, &BookSession::bookOpened, this, &TextToolsArea::bookOpened);
    connect(tools_, &TextFormatTools::defaultFormatChanged, this,
            &TextToolsArea::storeParagraphDefaults);
    connect(parts_.session, &BookSession::currentEntryChanged, this, &TextToolsArea::update);
    // Sets the initial enabled state before any signal has arrived.
    update();
}

// Only a local book with a folder gives a new default; otherwise the tools keep the format they
// already have.
void TextToolsArea::bookOpened() {
    // New text takes the book's default format (`rich1ini`).
    if (localBook(*parts_.session) && !parts_.session->folder().empty())
        tools_->setDefaultFormat(
            newTextFormatOf(readsoftinis(displaySettingsFile(parts_.session->folder()))));
    update();
}

void TextToolsArea::storeParagraphDefaults(const TextFormatDefaults& f) {
    // "设成默认值": the book's record keeps the values, and texts read from now on take them.
    if (!localBook(*parts_.session) || parts_.session->folder().empty()) return;
    const std::filesystem::path folder = parts_.session->folder();
    // The record is read back from the file so that its other fields are saved as they are stored.
    DisplaySettings record = readsoftinis(displaySettingsFile(folder));
    view::storeParagraphDefaults(record, f.paragraph, f.lineSpacing);
    // If the save fails, the message is shown and the reading format stays as it was.
    if (const Status st = savesoftinis(record, folder); !st) {
        parts_.notices->mymessage(QString::fromStdString(st.message()));
        return;
    }
    // The text view's reading format is rebuilt from the record just saved.
    parts_.content->textView()->setReadingFormat(readingFormatOf(record));
}

void TextToolsArea::buildToolsAndMenu() {
    // Looks actions up by object name; a name the tools do not have gives null.
    auto tool = [this](const char* name) { return tools_->action(QString::fromLatin1(name)); };

    QAction* linkEditor = forwardedLinkAction("SpeedButton15", linktexts::kEditorButton);
    QList<QAction*> insertLinks;
    for (const auto& [name, caption] :
         {std::pair{"front", linktexts::kInsertPrevious}, std::pair{"back", linktexts::kInsertNext},
          std::pair{"N176", linktexts::kInsertTop}, std::pair{"A3", linktexts::kInsertHome}})
        insertLinks << forwardedLinkAction(name, caption);

    // SpeedButton9 must stay first, because showTextContextMenu takes the enabled state of the
    // first edit action as the view's editability.
    for (const char* name :
         {"SpeedButton9", "SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13",
          "SpeedButton14", "SpeedButton50", "SpeedButton94", "datazl", "N131"})
        editActions_ << tool(name);
    editActions_ << linkEditor << insertLinks;
    // The font is the only command in readActions_, so readers can reach it while editing is off.
    readActions_ << tool("SpeedButton48");
    // Zoom enablement depends only on the entry being rich text.
    zoomActions_ << tool("SBfontb") << tool("SBfontm");

    // `Panel20`, the text view's tool bar.
    toolBar_ = new QToolBar(tr8(menutexts::kTextToolBar), parts_.window);
    toolBar_->setObjectName(QStringLiteral("Panel20"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char* name : {"SpeedButton9", "SpeedButton10", "SpeedButton11"})
        addButton(toolBar_, tool(name), QString::fromLatin1(name));
    toolBar_->addSeparator();
    for (const char* name : {"SpeedButton12", "SpeedButton13", "SpeedButton14"})
        addButton(toolBar_, tool(name), QString::fromLatin1(name));
    toolBar_->addSeparator();
    for (const char* name : {"SpeedButton48", "SpeedButton50", "SpeedButton94"})
        addButton(toolBar_, tool(name), QString::fromLatin1(name));
    toolBar_->addSeparator();
    addButton(toolBar_, linkEditor, QStringLiteral("SpeedButton15"));
    // "转换" (`SpeedButton86`) opens `PopupMenu14` with the two conversions to pages.
    auto* convertMenu = new QMenu(parts_.window);
    convertMenu->setObjectName(QStringLiteral("PopupMenu14"));
    convertMenu->addAction(tool("N131"));
    convertMenu->addAction(tool("N132"));
    // The convert button is a widget, not an action, so update never enables or disables it; the
    // actions in its menu carry the state.
    auto* convert = new QToolButton(toolBar_);
    convert->setObjectName(QStringLiteral("SpeedButton86"));
    convert->setText(tr8(menutexts::kConvert));
    convert->setMenu(convertMenu);
    convert->setPopupMode(QToolButton::InstantPopup);
    toolBar_->addWidget(convert);
    // A row of its own under the catalog's tool bar, so no command hides behind the other's.
    parts_.window->addToolBarBreak(Qt::TopToolBarArea);
    parts_.window->addToolBar(Qt::TopToolBarArea, toolBar_);
    // Converts the entry shown now; the tools only emit the request.
    connect(tools_, &TextFormatTools::convertCurrentToPage, this,
            [this] { convertTextToPage(parts_.content->currentIndex()); });
    connect(tools_, &TextFormatTools::convertAllToPages, this,
            &TextToolsArea::convertAllTextToPages);

    // The same commands in the "格式" menu.
    QMenu* menu = parts_.menu(QStringLiteral("TextMenu"), tr8(menutexts::kFormatMenu));
    for (const char* name : {"SpeedButton9", "SpeedButton10", "SpeedButton11"})
        menu->addAction(tool(name));
    menu->addSeparator();
    for (const char* name : {"SpeedButton12", "SpeedButton13", "SpeedButton14"})
        menu->addAction(tool(name));
    menu->addSeparator();
    for (const char* name :
         {"SpeedButton48", "SpeedButton50", "SpeedButton94", "SBfontb", "SBfontm"})
        menu->addAction(tool(name));
    menu->addSeparator();
    menu->addAction(linkEditor);
    QMenu* insert = menu->addMenu(tr8(linktexts::kInsertLinkMenu));
    insert->setObjectName(QStringLiteral("InsertLinkMenu"));
    insert->addActions(insertLinks);
    menu->addSeparator();
    menu->addAction(tool("datazl"));
    QMenu* toPage = menu->addMenu(tr8(menutexts::kConvert));
    toPage->setObjectName(QStringLiteral("ConvertMenu"));
    toPage->addAction(tool("N131"));
    toPage->addAction(tool("N132"));
    // Enablement is refreshed just before the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &TextToolsArea::update);
}

QAction* TextToolsArea::forwardedLinkAction(const char* name, const char* caption) {
    // The link commands belong to the text link controller; these stand for them in the menus.
    auto* a = new QAction(tr8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    // The name is captured by value, and at trigger time the controller's action of the same name
    // runs; nothing happens if it has none.
    connect(a, &QAction::triggered, this, [this, n = a->objectName()] {
        if (QAction* target = links_->action(n)) target->trigger();
    });
    return a;
}

void TextToolsArea::setHistoryActions(QAction* back, QAction* forward) {
    historyBack_ = back;
    historyForward_ = forward;
    // Back, forward and a separator go before the first item, Cut. value(0) is null on an empty
    // menu, and insertAction then appends. This needs contextMenu_ from buildContextMenus.
    QAction* first = contextMenu_->actions().value(0);
    contextMenu_->insertAction(first, back);
    contextMenu_->insertAction(first, forward);
    contextMenu_->insertSeparator(first);
}

void TextToolsArea::update() {
    ContentArea* content = parts_.content;
    const MainState& state = *parts_.state;
    catalog::CatalogBook* book = localBook(*parts_.session);
    TextToolContext c;
    c.bookOpen = book != nullptr;
    // The text tools count as shown only when the text view is the active view.
    c.textShown = content->activeView() == content->textView();
    c.readOnly = content->textView()->isReadOnly();
    c.readerMode = state.readerMode;
    c.browseOnly = state.viewerOnly;
    const int index = content->currentIndex();
    // nodeAt may give null; kind then stays -1 and zoom is off.
    catalog::CatalogNode* node =
        (book && index >= 0) ? book->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
    if (node) c.kind = node->record().contentKind();
    const TextToolAvailability a = textToolAvailability(c);

    tools_->setContentKind(c.kind);
    // In reader and viewer runs, the font command acts on the whole text when nothing is selected.
    tools_->setBrowseOnly(c.readerMode || c.browseOnly);
    for (QAction* action : editActions_)
        action->setEnabled(a.edit);
    for (QAction* action : readActions_)
        action->setEnabled(a.font);
    for (QAction* action : zoomActions_)
        action->setEnabled(a.zoom);
    // Readers never see the tool bar, although the font action stays reachable through the menu.
    toolBar_->setVisible(!c.readerMode && !c.browseOnly);
    if (wordWrapAction_) {
        // Word wrap needs a shown entry in the text view, and its check mark follows the entry's
        // record.
        wordWrapAction_->setEnabled(c.textShown && node);
        wordWrapAction_->setChecked(node && node->record().wordWrap() != 0);
    }
    const bool authoring = c.bookOpen && !c.readerMode && !c.browseOnly;
    // N132 is in none of the action lists, so it is enabled here for any author with a local book,
    // whichever view is in front.
    tools_->action(QStringLiteral("N132"))->setEnabled(authoring);
}

// --- Text entries to pages -------------------------------------------------------------------

bool TextToolsArea::convertTextToPage(int index) {
    catalog::CatalogBook* book = localBook(*parts_.session);
    const MainState& state = *parts_.state;
    ContentArea* content = parts_.content;
    catalog::CatalogNode* node =
        (book && index >= 0) ? book->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
    // Readers and viewers never convert; a missing book, a negative index or no node also return
    // false.
    if (!node || state.readerMode || state.viewerOnly) return false;
    catalog::EntryRecord& record = node->record();
    const int kind = record.contentKind();
    // Only rich-text and plain-text entries are converted; anything else returns false without a
    // message.
    if (kind != view::kind::RichText && kind != view::kind::PlainText) return false;
    // The entry is shown first because the page is written from the editor's contents.
    if (content->currentIndex() != index) content->showEntry(index);
    // An entry without data and with empty view text becomes an empty page: only its content kind
    // changes, and the catalog is marked changed.
    if (view::hasNoContent(record.dataLength(), kind) && content->textView()->plainText().empty()) {
        // Nothing to convert: the entry simply becomes an empty page.
        record.setContentKind(static_cast<std::uint8_t>(view::kind::Html));
        book->tree.recordChanged(node);
        book->markChanged();
    } else {
        // The text shown in the view (edits included) is what becomes the page.
        const fs::path folder = parts_.folders->tempWork / "txtpage";
        // resolveInside gives no value when the entry's id would lead outside the folder; that
        // case returns false without a message.
        const auto page = safepath::resolveInside(folder, record.entryId() + ".htm");
        std::error_code ec;
        // A failure to create the folder is held in ec and not checked here.
        fs::create_directories(folder, ec);
        if (!page) return false;
        Status st = tools_->writeTextPage(*page, node->name());
        import::ContentPlaces where;
        where.working = parts_.session->folder();
        where.tempData = parts_.folders->tempData;
        where.bookIdGbk = state.bookId;
        where.userNameGbk = state.userName;
        // The page was written from the text: nothing of it is outside to localise.
        where.localisePages = false;
        if (st) {
            const import::StoredContent stored =
                import::storeFileAsContent(*book, node, *page, where);
            // A page too large to store becomes an error carrying the store's too-large text;
            // otherwise the storing status is kept.
            st = stored.tooLarge ? Status::error(store::kTextTooLargeText) : stored.status;
        }
        // The temporary page is removed whether or not storing worked.
        fs::remove(*page, ec);
        if (!st) {
            parts_.notices->reportError(0, toGbk(QString::fromStdString(st.message())));
            return false;
        }
    }
    // Shown again so the view displays the converted entry.
    content->showEntry(index);
    return true;
}

void TextToolsArea::convertAllTextToPages() {
    catalog::CatalogBook* book = localBook(*parts_.session);
    const MainState& state = *parts_.state;
    ContentArea* content = parts_.content;
    if (!book || state.readerMode || state.viewerOnly) return;
    // The shown entry's edits are stored before the view is reused for the others.
    content->flush();
    // If the shown entry is still modified and saving it fails, nothing is converted.
    if (content->isModified() && !content->savedata()) return;
    const int selected = content->currentIndex();
    // Every node is tried by index. A failed conversion is skipped and the loop goes on, and each
    // conversion shows its entry in turn.
    for (std::size_t i = 0; i < book->tree.size(); ++i) {
        const int kind = book->tree.nodeAt(i)->record().contentKind();
        if (kind == view::kind::RichText || kind == view::kind::PlainText)
            convertTextToPage(static_cast<int>(i));
    }
    // The entry selected before is shown again, then the catalog is saved once for all the
    // changes.
    if (selected >= 0) content->showEntry(selected);
    saveCatalog_();
}

// --- Context menus ---------------------------------------------------------------------------

void TextToolsArea::buildContextMenus() {
    ContentArea* content = parts_.content;
    // `PopupMenu2`, the text view's context menu.
    QTextEdit* edit = content->textView()->editor();
    contextMenu_ = new QMenu(parts_.window);
    contextMenu_->setObjectName(QStringLiteral("PopupMenu2"));
    // Each item gets a name, so the language file finds it, and a handler; the action is returned
    // for later use.
    auto add = [this](const char* name, const char* caption, auto slot) {
        auto* a = contextMenu_->addAction(tr8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("N24", menutexts::kCut, [edit] { edit->cut(); });
    add("N25", menutexts::kCopy, [edit] { edit->copy(); });
    add("N26", menutexts::kPaste, [edit] { edit->paste(); });
    add("N27", menutexts::kSelectAll, [edit] { edit->selectAll(); });
    contextMenu_->addSeparator();
    // The view's wrapping always changes; the record is updated only for a local book, a shown
    // entry and a run outside reader mode.
    wordWrapAction_ = add("N65", menutexts::kWordWrap, [this](bool on) {
        ContentArea* area = parts_.content;
        area->textView()->setWordWrap(on);
        // The setting is the entry's own (record byte 168); readers only change the view.
        catalog::CatalogBook* book = localBook(*parts_.session);
        const int index = area->currentIndex();
        if (!book || index < 0 || parts_.state->readerMode) return;
        catalog::CatalogNode* node = book->tree.nodeAt(static_cast<std::size_t>(index));
        if (!node) return;
        // Stored as 1 or 0 and the catalog marked changed, so that saving the catalog keeps the
        // setting.
        node->record().setWordWrap(on ? 1 : 0);
        book->tree.recordChanged(node);
        book->markChanged();
    });
    wordWrapAction_->setCheckable(true);
    contextMenu_->addSeparator();
    insertMenu_ = contextMenu_->addMenu(tr8(linktexts::kInsertLinkMenu));
    insertMenu_->setObjectName(QStringLiteral("PopupInsertLinkMenu"));
    // These are the same action objects as in the format menu's insert submenu, looked up by name,
    // so the two menus share their enabled state.
    for (const char* name : {"front", "back", "N176", "A3"}) {
        auto it = std::find_if(editActions_.begin(), editActions_.end(),
                               [name](QAction* a) { return a->objectName() == name; });
        if (it != editActions_.end()) insertMenu_->addAction(*it);
    }
    // The editor's own menu is replaced by showTextContextMenu.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The guard gets a callback, not a value, so the protection it sees is that of the entry shown
    // when it calls.
    auto* guard = new CopyGuard(
        edit, [content] { return content->dispatcher().copyProtected(); }, this);
    guard->setObjectName(QStringLiteral("CopyGuard"));
    connect(edit, &QWidget::customContextMenuRequested, this, &TextToolsArea::showTextContextMenu);

    // `PopupMenu1` as readers have it: the catalog's editing menu gets the same two items.
    catalogReaderMenu_ = new QMenu(parts_.window);
    catalogReaderMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    QTreeView* tree = parts_.catalog->catalogTree();
    auto* expand = catalogReaderMenu_->addAction(tr8(menutexts::kExpandAll));
    expand->setObjectName(QStringLiteral("O1"));
    connect(expand, &QAction::triggered, tree, &QTreeView::expandAll);
    auto* collapse = catalogReaderMenu_->addAction(tr8(menutexts::kCollapseAll));
    collapse->setObjectName(QStringLiteral("C4"));
    connect(collapse, &QAction::triggered, tree, &QTreeView::collapseAll);
    // The catalog's editing menu also gets expand and collapse, so authors have them too.
    QMenu* editing = parts_.catalog->commands()->contextMenu();
    editing->addSeparator();
    editing->addAction(expand);
    editing->addAction(collapse);
    // Connected after the catalog's own handler: this menu opens only when that one did not.
    connect(tree, &QWidget::customContextMenuRequested, this,
            &TextToolsArea::showCatalogReaderMenu);
}

void TextToolsArea::showTextContextMenu(const QPoint& pos) {
    ContentArea* content = parts_.content;
    QTextEdit* edit = content->textView()->editor();
    // update runs first so that the edit actions reflect the current view and mode.
    update();
    const bool editable = !editActions_.isEmpty() && editActions_.front()->isEnabled();
    const bool selected = edit->textCursor().hasSelection();
    // Copy protection of the shown entry keeps its text from leaving the view.
    const bool mayCopy = !content->dispatcher().copyProtected();
    for (QAction* a : contextMenu_->actions()) {
        const QString n = a->objectName();
        // Cut needs an editable view, a selection and no copy protection. Copy needs only a
        // selection and no copy protection. Paste needs an editable view and something the editor
        // can paste.
        if (n == QLatin1String("N24")) a->setEnabled(editable && selected && mayCopy);
        if (n == QLatin1String("N25")) a->setEnabled(selected && mayCopy);
        if (n == QLatin1String("N26")) a->setEnabled(editable && edit->canPaste());
    }
    // The insert-link submenu follows the same editability.
    insertMenu_->setEnabled(editable);
    // QAbstractScrollArea reports the position in viewport coordinates, so the viewport does the
    // mapping.
    contextMenu_->popup(edit->viewport()->mapToGlobal(pos));
}

void TextToolsArea::showCatalogReaderMenu(const QPoint& pos) {
    // No menu opens without a book, nor when the catalog's editing menu already opened for this
    // click.
    if (!parts_.session->book() || parts_.catalog->commands()->contextMenu()->isVisible()) return;
    QTreeView* tree = parts_.catalog->catalogTree();
    catalogReaderMenu_->popup(tree->viewport()->mapToGlobal(pos));
}

} // namespace qk::ui
