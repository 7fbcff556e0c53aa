// The main window's menus and tool buttons that are not the catalog's own: text tools, links,
// import and the reader's context menus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

#include "import/entry_content.h"
#include "import/importer.h"
#include "shell/display_settings.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "store/entry_save.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/import/import_panel.h"
#include "ui/import/import_progress_panel.h"
#include "ui/links/link_texts.h"
#include "ui/links/text_link_controller.h"
#include "ui/links/tree_link_catalog.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"
#include "ui/text/copy_guard.h"
#include "ui/text/menu_texts.h"
#include "ui/text/text_format_settings.h"
#include "ui/text/text_format_tools.h"
#include "ui/text/text_tool_state.h"
#include "ui/text/text_tool_texts.h"
#include "view/content_kind.h"
#include "view/links/link_resolver.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// Captions from the text headers arrive as UTF-8 byte strings; converting them with fromUtf8 keeps
// their Chinese characters intact in the QString.
QString tr8(const char* s) {
    return QString::fromUtf8(s);
}

// The open book's catalog as the link editor's copy sees it; follows whatever book is open.
class BookLinkCatalog : public QObject, public view::LinkCatalog {
public:
    // The function is called again on every query instead of being stored as a tree pointer, so
    // opening or closing a book never leaves this object holding a stale tree; the QObject parent
    // owns it.
    BookLinkCatalog(std::function<const catalog::CatalogTree*()> tree, QObject* parent)
        : QObject(parent), tree_(std::move(tree)) {}
    int count() const override {
        const catalog::CatalogTree* tree = tree_();
        // A TreeLinkCatalog is built over whatever tree is open at this moment; with no book the
        // count is 0, matching the empty answers the other queries give.
        return tree ? TreeLinkCatalog(*tree).count() : 0;
    }
    // Each query goes through ask with a pointer to the LinkCatalog member, so one template serves
    // all six overrides.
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
    // Asks the book open now; without a book every answer is empty.
    template <typename R> R ask(R (LinkCatalog::*question)(int) const, int i) const {
        const catalog::CatalogTree* tree = tree_();
        if (!tree) return R{};
        // The wrapper is built per call and dropped right after, so it never outlives the tree it
        // reads; calling the member pointer on it dispatches to TreeLinkCatalog's override.
        const TreeLinkCatalog links(*tree);
        return (links.*question)(i);
    }
    std::function<const catalog::CatalogTree*()> tree_;
};

// Tool buttons carry the names of the buttons they stand for, so the language file finds them.
void addButton(QToolBar* bar, QAction* action, const QString& buttonName) {
    // The object name is set only when the bar hands back a widget for the action; otherwise the
    // button stays unnamed.
    bar->addAction(action);
    if (QWidget* w = bar->widgetForAction(action)) w->setObjectName(buttonName);
}

} // namespace

// The order matters: wireTextTools fills textEditActions_, which wireContextMenus searches for the
// insert-link actions, and wireImport creates importAction_, which updateTextTools enables.
void MainWindow::wireMenus() {
    wireTextTools();
    wireImport();
    wireContextMenus();
    // The text link controller exists from the start: it also follows the links readers click.
    textLinks();

    // The commands follow the view in front, the shown entry and the open book.
    if (auto* views = content_->findChild<QStackedWidget*>(QStringLiteral("ContentViews")))
        connect(views, &QStackedWidget::currentChanged, this, [this] { updateTextTools(); });
    // Each of these signals can change what the text commands may do, so every one of them
    // recomputes all the enabled and visible states.
    connect(content_, &ContentArea::displayFinished, this, [this] { updateTextTools(); });
    connect(content_, &ContentArea::catalogReadOnlyChanged, this, [this] { updateTextTools(); });
    // Without a model there is no reset signal to follow, and the default format is then not taken
    // from the book's settings.
    if (QAbstractItemModel* model = catalog_->catalogTree()->model())
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // A book was opened: new text takes its default format (`rich1ini`).
            if (book_ && !bookLocation_.workingFolder.empty())
                textTools_->setDefaultFormat(newTextFormatOf(
                    readsoftinis(displaySettingsFile(bookLocation_.workingFolder))));
            updateTextTools();
        });
    // Sets the first state right away so the actions do not start out in their default enabled
    // state.
    updateTextTools();
}

// Runs again after wiring because readerMode and viewerOnly decide whether the text tool bar is
// visible at all.
void MainWindow::initMenus() {
    // The run's mode is known now (reader mode, browse-only).
    updateTextTools();
}

// --- Text tools ------------------------------------------------------------------------------

void MainWindow::wireTextTools() {
    // The format tools work on the text view's editor, and the main window owns them.
    textTools_ = new TextFormatTools(content_->textView()->editor(), this);
    textTools_->setObjectName(QStringLiteral("TextFormatTools"));
    // Looks up one of TextFormatTools' actions by its object name; the same name later names the
    // tool button or the menu item.
    auto tool = [this](const char* name) { return textTools_->action(QString::fromLatin1(name)); };

    QAction* linkEditor = forwardedLinkAction("SpeedButton15", linktexts::kEditorButton);
    QList<QAction*> insertLinks;
    // These four names are the ones wireContextMenus searches for in textEditActions_, so they
    // must stay in step with that list.
    for (const auto& [name, caption] :
         {std::pair{"front", linktexts::kInsertPrevious}, std::pair{"back", linktexts::kInsertNext},
          std::pair{"N176", linktexts::kInsertTop}, std::pair{"A3", linktexts::kInsertHome}})
        insertLinks << forwardedLinkAction(name, caption);

    // Every action in this group is enabled and disabled together from the availability's edit
    // flag.
    for (const char* name :
         {"SpeedButton9", "SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13",
          "SpeedButton14", "SpeedButton50", "SpeedButton94", "datazl", "N131"})
        textEditActions_ << tool(name);
    // The link commands join the edit group, so they are disabled whenever the text cannot be
    // edited.
    textEditActions_ << linkEditor << insertLinks;
    // SpeedButton48 follows the font flag instead of the edit flag, so it can stay usable when
    // editing is not allowed.
    textReadActions_ << tool("SpeedButton48");
    // SBfontb and SBfontm follow the zoom flag and appear only in the format menu, not on the tool
    // bar.
    textZoomActions_ << tool("SBfontb") << tool("SBfontm");

    // `Panel20`, the text view's tool bar.
    textToolBar_ = new QToolBar(tr8(menutexts::kTextToolBar), this);
    textToolBar_->setObjectName(QStringLiteral("Panel20"));
    textToolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char* name : {"SpeedButton9", "SpeedButton10", "SpeedButton11"})
        addButton(textToolBar_, tool(name), QString::fromLatin1(name));
    textToolBar_->addSeparator();
    for (const char* name : {"SpeedButton12", "SpeedButton13", "SpeedButton14"})
        addButton(textToolBar_, tool(name), QString::fromLatin1(name));
    textToolBar_->addSeparator();
    for (const char* name : {"SpeedButton48", "SpeedButton50", "SpeedButton94"})
        addButton(textToolBar_, tool(name), QString::fromLatin1(name));
    textToolBar_->addSeparator();
    addButton(textToolBar_, linkEditor, QStringLiteral("SpeedButton15"));
    // "转换" (`SpeedButton86`) opens `PopupMenu14` with the two conversions to pages.
    auto* convertMenu = new QMenu(this);
    convertMenu->setObjectName(QStringLiteral("PopupMenu14"));
    convertMenu->addAction(tool("N131"));
    convertMenu->addAction(tool("N132"));
    auto* convert = new QToolButton(textToolBar_);
    convert->setObjectName(QStringLiteral("SpeedButton86"));
    convert->setText(tr8(menutexts::kConvert));
    convert->setMenu(convertMenu);
    convert->setPopupMode(QToolButton::InstantPopup);
    textToolBar_->addWidget(convert);
    // A row of its own under the catalog's tool bar, so no command hides behind the other's.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, textToolBar_);
    // The current command converts the entry shown right now, read at the moment the signal
    // arrives.
    connect(textTools_, &TextFormatTools::convertCurrentToPage, this,
            [this] { convertTextToPage(content_->currentIndex()); });
    connect(textTools_, &TextFormatTools::convertAllToPages, this,
            &MainWindow::convertAllTextToPages);

    // The same commands in the "格式" menu.
    QMenu* menu = menuNamed(QStringLiteral("TextMenu"), tr8(menutexts::kFormatMenu));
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
    // The insert submenu reuses the forwarded actions, so a click goes through textLinks just as
    // it does from the context menu.
    QMenu* insert = menu->addMenu(tr8(linktexts::kInsertLinkMenu));
    insert->setObjectName(QStringLiteral("InsertLinkMenu"));
    insert->addActions(insertLinks);
    menu->addSeparator();
    menu->addAction(tool("datazl"));
    QMenu* toPage = menu->addMenu(tr8(menutexts::kConvert));
    toPage->setObjectName(QStringLiteral("ConvertMenu"));
    toPage->addAction(tool("N131"));
    toPage->addAction(tool("N132"));
    // Recomputing just before the menu opens makes its items reflect the book, view and mode at
    // that exact moment.
    connect(menu, &QMenu::aboutToShow, this, [this] { updateTextTools(); });
}

// The action stands in for one of the controller's actions with the same object name.
QAction* MainWindow::forwardedLinkAction(const char* name, const char* caption) {
    // The link commands belong to the text link controller; these stand for them in the menus
    // and run them once the controller is there.
    auto* a = new QAction(tr8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    // The name is captured by value; textLinks creates the controller on first use, and if it has
    // no action by that name the click does nothing.
    connect(a, &QAction::triggered, this, [this, n = a->objectName()] {
        if (QAction* target = textLinks()->action(n)) target->trigger();
    });
    return a;
}

// The controller is found or built only once: the cached pointer first, then an existing child of
// this window, and only then a new one.
TextLinkController* MainWindow::textLinks() {
    if (linkController_) return linkController_;
    linkController_ = findChild<TextLinkController*>();
    if (!linkController_) {
        // The controller is parented to the text view, and the BookLinkCatalog below is parented
        // to the controller, so the catalog goes away with it.
        auto* made = new TextLinkController(content_->textView()->editor(), content_->textView());
        made->setObjectName(QStringLiteral("TextLinkController"));
        made->setCatalog(new BookLinkCatalog(
            [this]() -> const catalog::CatalogTree* { return book_ ? &book_->tree : nullptr; },
            made));
        linkController_ = made;
    }
    // While the link editor is open the menus and the catalog wait for it.
    connect(linkController_, &TextLinkController::editorOpened, this, [this] {
        menuBar()->setEnabled(false);
        catalog_->setEnabled(false);
    });
    connect(linkController_, &TextLinkController::editorClosed, this, [this] {
        menuBar()->setEnabled(true);
        catalog_->setEnabled(true);
    });
    connect(linkController_, &TextLinkController::failed, this,
            [this](const QString& text) { notices_->mymessage(text); });
    return linkController_;
}

// Collects the window's state into a TextToolContext, lets textToolAvailability decide, then
// applies the decision to the three action groups and the extra controls below.
void MainWindow::updateTextTools() {
    TextToolContext c;
    c.bookOpen = book_ != nullptr;
    c.textShown = content_->activeView() == content_->textView();
    c.readOnly = content_->textView()->isReadOnly();
    c.readerMode = state_.readerMode;
    c.browseOnly = state_.viewerOnly;
    const int index = content_->currentIndex();
    catalog::CatalogNode* node =
        (book_ && index >= 0) ? book_->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
    if (node) c.kind = node->record().contentKind();
    const TextToolAvailability a = textToolAvailability(c);

    textTools_->setContentKind(c.kind);
    // Reader mode and browse-only are passed on as one flag; the format tools do not tell them
    // apart.
    textTools_->setBrowseOnly(c.readerMode || c.browseOnly);
    for (QAction* action : textEditActions_)
        action->setEnabled(a.edit);
    for (QAction* action : textReadActions_)
        action->setEnabled(a.font);
    for (QAction* action : textZoomActions_)
        action->setEnabled(a.zoom);
    // The tool bar is hidden in either mode; the same actions in the format menu are then disabled
    // instead of hidden.
    textToolBar_->setVisible(!c.readerMode && !c.browseOnly);
    if (wordWrapAction_) {
        // Word wrap needs both the text view in front and a shown entry; its check mark comes from
        // the entry's record, where any nonzero value counts as on.
        wordWrapAction_->setEnabled(c.textShown && node);
        wordWrapAction_->setChecked(node && node->record().wordWrap() != 0);
    }
    const bool authoring = c.bookOpen && !c.readerMode && !c.browseOnly;
    if (importAction_) importAction_->setEnabled(authoring);
    // N132 (convert all) is in none of the three groups, so this line alone sets it: it needs an
    // open book outside reader and browse-only modes, whatever is shown.
    textTools_->action(QStringLiteral("N132"))->setEnabled(authoring);
}

// --- Text entries to pages -------------------------------------------------------------------

bool MainWindow::convertTextToPage(int index) {
    catalog::CatalogNode* node =
        (book_ && index >= 0) ? book_->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
    // Reader and browse-only runs never convert; the caller gets false and nothing changes.
    if (!node || state_.readerMode || state_.viewerOnly) return false;
    catalog::EntryRecord& record = node->record();
    const int kind = record.contentKind();
    // Only rich-text and plain-text entries convert; any other kind returns false, which is what
    // lets convertAllTextToPages try every entry.
    if (kind != view::kind::RichText && kind != view::kind::PlainText) return false;
    // Loading the entry first means the view's text, which the page is written from, belongs to
    // this entry.
    if (content_->currentIndex() != index) content_->showEntry(index);
    // Both the stored data and the view have to be empty; an entry that only has unsaved typing in
    // the view still goes through the write below.
    if (view::hasNoContent(record.dataLength(), kind) &&
        content_->textView()->plainText().empty()) {
        // Nothing to convert: the entry simply becomes an empty page.
        record.setContentKind(static_cast<std::uint8_t>(view::kind::Html));
        // recordChanged comes before markChanged so the tree has taken the new kind before the
        // book counts as changed.
        book_->tree.recordChanged(node);
        book_->markChanged();
    } else {
        // The text shown in the view (edits included) is what becomes the page.
        const fs::path folder = folders_.tempWork / "txtpage";
        // resolveInside yields nothing when the entry id would lead outside the folder, and the
        // conversion then stops with false.
        const auto page = safepath::resolveInside(folder, record.entryId() + ".htm");
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!page) return false;
        // Writes the view's text as an .htm page, passing along the entry's name.
        Status st = textTools_->writeTextPage(*page, node->name());
        import::ContentPlaces where;
        where.working = bookLocation_.workingFolder;
        where.tempData = folders_.tempData;
        where.bookIdGbk = state_.bookId;
        where.userNameGbk = state_.userName;
        // The page was written from the text: nothing of it is outside to localise.
        where.localisePages = false;
        // The page is stored as the entry's content only when writing it succeeded.
        if (st) {
            const import::StoredContent stored =
                import::storeFileAsContent(*book_, node, *page, where);
            // A page too large to store becomes an error with the store's own message, so it is
            // reported like any other failure.
            st = stored.tooLarge ? Status::error(store::kTextTooLargeText) : stored.status;
        }
        // The temporary page is removed whether storing worked or not; a removal error is just
        // left in ec.
        fs::remove(*page, ec);
        if (!st) {
            // The message is converted to GBK before it is reported.
            notices_->reportError(0, toGbk(QString::fromStdString(st.message())));
            return false;
        }
    }
    state_.catalogChanged = true;
    // Showing the entry again makes it appear in its new page form.
    content_->showEntry(index);
    return true;
}

// Converts every text entry in the book, then shows the entry that was selected before and saves
// the catalog once.
void MainWindow::convertAllTextToPages() {
    if (!book_ || state_.readerMode || state_.viewerOnly) return;
    // The shown entry's edits are stored before the view is reused for the others.
    content_->flush();
    // When the shown entry's edits cannot be saved, no entry is converted.
    if (content_->isModified() && !content_->savedata()) return;
    const int selected = content_->currentIndex();
    // The tree is walked by index; each conversion shows its entry in the view, and one that fails
    // reports its error while the loop goes on.
    for (std::size_t i = 0; i < book_->tree.size(); ++i) {
        const int kind = book_->tree.nodeAt(i)->record().contentKind();
        if (kind == view::kind::RichText || kind == view::kind::PlainText)
            convertTextToPage(static_cast<int>(i));
    }
    // With nothing selected beforehand (index -1) the last converted entry stays shown.
    if (selected >= 0) content_->showEntry(selected);
    saveCatalog();
}

// --- Import ----------------------------------------------------------------------------------

void MainWindow::wireImport() {
    // The progress panel is made once and handed to the import panel, which uses it during each
    // run.
    importProgress_ = new ImportProgressPanel(this);
    ImportPanel::Hooks hooks;
    // A null book refuses the import, both in the modes that cannot author and when the shown
    // entry's edits cannot be saved.
    hooks.book = [this]() -> catalog::CatalogBook* {
        if (!book_ || state_.readerMode || state_.viewerOnly) return nullptr;
        // The shown entry's edits go into its data file before the catalog grows.
        content_->flush();
        if (content_->isModified() && !content_->savedata()) return nullptr;
        return book_.get();
    };
    hooks.currentEntry = [this] { return catalog_->commands()->currentNode(); };
    // The settings are built fresh for each import, so they follow the book open at that time.
    hooks.settings = [this] {
        import::ImportSettings s;
        s.workingFolder = bookLocation_.workingFolder;
        s.tempWork = folders_.tempWork;
        s.tempData = folders_.tempData;
        s.importLog = import::importLogFile(folders_.home);
        s.add.creator = state_.userName;
        // "43.导入的网页取文件名为目录名": on unless the book's record says otherwise.
        const fs::path record = displaySettingsFile(bookLocation_.workingFolder);
        std::error_code ec;
        // Example: with no settings file the option is on; with one, byte 739 of its contents
        // decides, and only 0 turns it off.
        s.pageNameFromFile = !fs::exists(record, ec) || readsoftinis(record).bytes.at(739) != 0;
        return s;
    };
    hooks.onFinished = [this](const import::ImportOutcome& o) { afterImport(o); };
    // Without a working folder the hook hands back an empty path.
    hooks.placesFile = [this] {
        return bookLocation_.workingFolder.empty()
                   ? fs::path()
                   : settingsfiles::saveinifile(bookLocation_.workingFolder);
    };
    // The panel is placed over the splitter and stays hidden until showImportPanel opens it.
    importPanel_ = new ImportPanel(std::move(hooks), importProgress_, splitter_, this);
    importPanel_->hide();

    importAction_ = new QAction(tr8(menutexts::kImportMenu), this);
    importAction_->setObjectName(QStringLiteral("N59"));
    importAction_->setToolTip(tr8(menutexts::kImportHint));
    connect(importAction_, &QAction::triggered, this, &MainWindow::showImportPanel);
    QMenu* file = menuNamed(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"));
    file->addAction(importAction_);
    // Refreshing before the File menu opens brings importAction_'s enabled state up to date.
    connect(file, &QMenu::aboutToShow, this, [this] { updateTextTools(); });

    // `SpeedButton44` on the catalog's tool bar: the same command, shorter caption.
    auto* button = new QAction(tr8(menutexts::kImportButton), this);
    button->setObjectName(QStringLiteral("SpeedButton44"));
    button->setToolTip(tr8(menutexts::kImportHint));
    connect(button, &QAction::triggered, this, &MainWindow::showImportPanel);
    // The button copies importAction_'s enabled state, so updateTextTools only has to set
    // importAction_.
    connect(importAction_, &QAction::enabledChanged, button, &QAction::setEnabled);
    addButton(catalog_->commands()->toolBar(), button, QStringLiteral("SpeedButton44"));
}

void MainWindow::showImportPanel() {
    // A second click while an import runs does nothing, so the running panel keeps its state.
    if (!book_ || state_.readerMode || state_.viewerOnly || importPanel_->running()) return;
    const QRect work = splitter_->geometry();
    importPanel_->adjustSize();
    // Example: a 900×600 work area with a 400×300 panel puts the panel's top-left at the centre
    // minus (200, 150).
    importPanel_->move(work.center() -
                       QPoint(importPanel_->width() / 2, importPanel_->height() / 2));
    // The progress panel takes half the work width but never less than 320: a 500-wide area gives
    // 320, a 1000-wide one gives 500.
    importProgress_->resize(std::max(320, work.width() / 2), importProgress_->sizeHint().height());
    importProgress_->move(work.center() -
                          QPoint(importProgress_->width() / 2, importProgress_->height() / 2));
    importPanel_->show();
    importPanel_->raise();
}

void MainWindow::afterImport(const import::ImportOutcome& outcome) {
    if (!book_) return;
    CatalogCommands* commands = catalog_->commands();
    // Entries put before the selected one moved its index: the catalog and the content area
    // take it afresh; an empty selection becomes the first entry.
    int index = commands->currentEntry();
    if (index < 0 && !book_->tree.empty()) index = 0;
    commands->selectEntry(index);
    // `navidata` for the selected entry, then `savemldata(0)`.
    state_.currentEntry = index;
    if (index >= 0) content_->showEntry(index);
    // The book's own changed flag is taken over, then the catalog is saved right away.
    state_.catalogChanged = book_->catalogChanged;
    saveCatalog();
    if (outcome.failed > 0) {
        QStringList lines;
        // Example: 12 errors show the first 10, then "...", then the import log's path.
        for (std::size_t i = 0; i < outcome.errors.size() && i < 10; ++i)
            lines << QString::fromStdString(outcome.errors[i]);
        if (outcome.errors.size() > 10) lines << QStringLiteral("...");
        lines << QString::fromStdString(import::importLogFile(folders_.home).string());
        notices_->mymessage(lines.join(QLatin1Char('\n')));
    }
    // The import may have changed the book, so the command states are worked out again.
    updateTextTools();
}

// --- Context menus ---------------------------------------------------------------------------

void MainWindow::wireContextMenus() {
    // `PopupMenu2`, the text view's context menu.
    QTextEdit* edit = content_->textView()->editor();
    // This menu's items are built once; showTextContextMenu adjusts their enabled states each time
    // it opens.
    textContextMenu_ = new QMenu(this);
    textContextMenu_->setObjectName(QStringLiteral("PopupMenu2"));
    // The slot can take the triggered signal's checked flag or ignore it; the word wrap action
    // uses the flag.
    auto add = [this](const char* name, const char* caption, auto slot) {
        auto* a = textContextMenu_->addAction(tr8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("N24", menutexts::kCut, [edit] { edit->cut(); });
    add("N25", menutexts::kCopy, [edit] { edit->copy(); });
    add("N26", menutexts::kPaste, [edit] { edit->paste(); });
    add("N27", menutexts::kSelectAll, [edit] { edit->selectAll(); });
    textContextMenu_->addSeparator();
    // The view always follows the click; the record is changed only with a book, a shown entry and
    // no reader mode.
    wordWrapAction_ = add("N65", menutexts::kWordWrap, [this](bool on) {
        content_->textView()->setWordWrap(on);
        // The setting is the entry's own (record byte 168); readers only change the view.
        const int index = content_->currentIndex();
        if (!book_ || index < 0 || state_.readerMode) return;
        catalog::CatalogNode* node = book_->tree.nodeAt(static_cast<std::size_t>(index));
        if (!node) return;
        // The record stores 1 or 0, and updateTextTools reads any nonzero value back as checked.
        node->record().setWordWrap(on ? 1 : 0);
        book_->tree.recordChanged(node);
        book_->markChanged();
        state_.catalogChanged = true;
    });
    // Made checkable so triggered carries the new checked state the slot above relies on.
    wordWrapAction_->setCheckable(true);
    textContextMenu_->addSeparator();
    QMenu* insert = textContextMenu_->addMenu(tr8(linktexts::kInsertLinkMenu));
    insert->setObjectName(QStringLiteral("PopupInsertLinkMenu"));
    // Searching textEditActions_ by name finds the forwarded insert-link actions, so this submenu
    // shares them with the format menu.
    for (const char* name : {"front", "back", "N176", "A3"}) {
        auto it = std::find_if(textEditActions_.begin(), textEditActions_.end(),
                               [name](QAction* a) { return a->objectName() == name; });
        if (it != textEditActions_.end()) insert->addAction(*it);
    }
    // With a custom policy the editor no longer shows its built-in menu and only sends the request
    // signal.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The guard asks the dispatcher each time, so the protection follows whichever entry is shown.
    auto* guard = new CopyGuard(
        edit, [this] { return content_->dispatcher().copyProtected(); }, this);
    guard->setObjectName(QStringLiteral("CopyGuard"));
    connect(edit, &QWidget::customContextMenuRequested, this, &MainWindow::showTextContextMenu);

    // `PopupMenu1` as readers have it: the catalog's editing menu gets the same two items.
    catalogReaderMenu_ = new QMenu(this);
    catalogReaderMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    QTreeView* tree = catalog_->catalogTree();
    auto* expand = catalogReaderMenu_->addAction(tr8(menutexts::kExpandAll));
    expand->setObjectName(QStringLiteral("O1"));
    // Expand and collapse act directly on the catalog tree view.
    connect(expand, &QAction::triggered, tree, &QTreeView::expandAll);
    auto* collapse = catalogReaderMenu_->addAction(tr8(menutexts::kCollapseAll));
    collapse->setObjectName(QStringLiteral("C4"));
    connect(collapse, &QAction::triggered, tree, &QTreeView::collapseAll);
    // The editing menu gets the same two action objects, so both menus offer them.
    QMenu* editing = catalog_->commands()->contextMenu();
    editing->addSeparator();
    editing->addAction(expand);
    editing->addAction(collapse);
    // Connected after the catalog's own handler: this menu opens only when that one did not.
    connect(tree, &QWidget::customContextMenuRequested, this, &MainWindow::showCatalogReaderMenu);
}

void MainWindow::showTextContextMenu(const QPoint& pos) {
    QTextEdit* edit = content_->textView()->editor();
    // States are recomputed first, since the paste and insert items below read the edit group's
    // enabled state.
    updateTextTools();
    // "后退(&B)" and "前进(&F)" belong to the link history; they head the menu once they exist.
    QAction* first = textContextMenu_->actions().value(0);
    bool added = false;
    // B1 and QJ are looked up among this window's children; each is inserted once, and on later
    // openings contains skips it.
    for (const char* name : {"B1", "QJ"}) {
        QAction* a = findChild<QAction*>(QString::fromLatin1(name));
        if (!a || textContextMenu_->actions().contains(a)) continue;
        textContextMenu_->insertAction(first, a);
        added = true;
    }
    // The separator keeps the history items apart from the original first item, cut.
    if (added) textContextMenu_->insertSeparator(first);
    // The first edit action's enabled state stands for the whole edit group, since all of them are
    // set together.
    const bool editable = !textEditActions_.isEmpty() && textEditActions_.front()->isEnabled();
    const bool selected = edit->textCursor().hasSelection();
    // Copy protection of the shown entry keeps its text from leaving the view.
    const bool mayCopy = !content_->dispatcher().copyProtected();
    for (QAction* a : textContextMenu_->actions()) {
        const QString n = a->objectName();
        // Cut needs editable text, a selection and copying allowed; copy needs no editing, and
        // paste ignores copy protection.
        if (n == QLatin1String("N24")) a->setEnabled(editable && selected && mayCopy);
        if (n == QLatin1String("N25")) a->setEnabled(selected && mayCopy);
        if (n == QLatin1String("N26")) a->setEnabled(editable && edit->canPaste());
    }
    if (QMenu* insert = textContextMenu_->findChild<QMenu*>(QStringLiteral("PopupInsertLinkMenu")))
        insert->setEnabled(editable);
    // The request gives a position in viewport coordinates, which is mapped to screen coordinates
    // for the popup.
    textContextMenu_->popup(edit->viewport()->mapToGlobal(pos));
}

void MainWindow::showCatalogReaderMenu(const QPoint& pos) {
    // With no book, or with the catalog's editing menu already open for this request, the reader
    // menu stays closed.
    if (!book_ || catalog_->commands()->contextMenu()->isVisible()) return;
    QTreeView* tree = catalog_->catalogTree();
    catalogReaderMenu_->popup(tree->viewport()->mapToGlobal(pos));
}

} // namespace qk::ui
