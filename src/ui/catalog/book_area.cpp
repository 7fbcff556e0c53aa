/*
 * Wires the author's catalog work into the main window: it adds the open-book action, the catalog
 * command menu and tool bar, and a property panel, and answers their signals. Opening a folder
 * saves and closes the current book and has the session open the new one. That book then goes to
 * the content area, the commands and the property panel, and its view options are applied. New
 * entries and applied properties become stored content and entry extras beside the catalog. The
 * display settings record, kept in bookDisplay_, supplies the icon defaults for new entries.
 */
#include "ui/catalog/book_area.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeView>
#include <exception>

#include "catalog/book_folder.h"
#include "catalog/editing/entry_extras_file.h"
#include "catalog/properties/icon_numbers.h"
#include "import/entry_content.h"
#include "shell/delphi_time.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "store/content_store.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/app/program_texts.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_icons.h"
#include "ui/catalog/catalog_texts.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/properties/property_panel_widget.h"
#include "ui/session/book_session.h"
#include "ui/session/book_settings_applier.h"
#include "view/content_kind.h"
#include "view/entry_name.h"

namespace qk::ui {

namespace {
// The book defaults for new entries' icons in the display settings record ("设为默认").
constexpr std::size_t kDefaultIconOffset = 713;
// The larger of the two offsets, so applyAddSettings checks the record's size against it before
// reading either byte.
constexpr std::size_t kDefaultSelectedIconOffset = 1008;
} // namespace

// rights_ is called at each book opening, and keys_ only when createBook makes a new catalog. An
// empty keys_ falls back to the default book keys.
BookArea::BookArea(WindowParts parts, std::function<catalog::SessionRights()> rights,
                   std::function<pack::Keys()> keys)
    : QObject(parts.window), parts_(std::move(parts)), rights_(std::move(rights)),
      keys_(std::move(keys)) {
    CatalogCommands* commands = parts_.catalog->commands();
    ContentArea* content = parts_.content;
    Notices* notices = parts_.notices;
    // Kept as a member so setAuthorToolsVisible can hide it together with the catalog menu and
    // tool bar.
    open_ = new QAction(QString::fromUtf8(catalogtexts::kOpenBook), this);
    open_->setObjectName(QStringLiteral("OpenBookFolder"));
    connect(open_, &QAction::triggered, this, &BookArea::chooseBookFolder);
    parts_.menu(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"))->addAction(open_);
    parts_.window->menuBar()->addMenu(commands->menu());
    parts_.window->addToolBar(commands->toolBar());

    commands->setMessenger([notices](const QString& text) { notices->mymessage(text); });
    // Answers true when, after the flush, the entry is unmodified or savedata succeeds. It answers
    // false only when a save was needed and failed.
    commands->setBeforeEdit([content] {
        // The shown entry's edits go into its data file while its index still names it.
        content->flush();
        return !content->isModified() || content->savedata();
    });
    connect(commands, &CatalogCommands::saveRequested, this, [this] { saveCatalog(); });
    commands->setBookMaker([this] { return createBook(); });
    // A command panel disables the work area while it is open and enables it again when it closes;
    // the property panel below does the same.
    connect(commands, &CatalogCommands::panelOpened, this,
            [this](bool isOpen) { parts_.workArea->setEnabled(!isOpen); });

    properties_ = new PropertyPanelWidget(parts_.window);
    properties_->setMessenger([notices](const QString& text) { notices->mymessage(text); });
    connect(properties_, &PropertyPanelWidget::panelOpened, this,
            [this](bool isOpen) { parts_.workArea->setEnabled(!isOpen); });
    connect(properties_, &PropertyPanelWidget::applied, this, &BookArea::afterPropertiesApplied);
    connect(properties_, &PropertyPanelWidget::defaultIconChosen, this, &BookArea::setDefaultIcon);
    connect(commands, &CatalogCommands::entryAdded, this, &BookArea::storeNewEntryContent);
    // Reports the text view's plain text paired with true only while the text view is the active
    // view; otherwise it reports false and an empty string.
    commands->setEditorState([content]() -> std::pair<bool, std::string> {
        if (content->activeView() != content->textView()) return {false, {}};
        return {true, content->textView()->plainText()};
    });
    // The tree's viewport is repainted so entries drawn with built-in icons pick up the reset at
    // once.
    connect(properties_, &PropertyPanelWidget::builtInIconsReset, this, [this] {
        CatalogIcons::instance().resetBuiltIn();
        parts_.catalog->catalogTree()->viewport()->update();
    });
    connect(commands, &CatalogCommands::propertiesRequested, this, &BookArea::showPropertyPanel);
}

void BookArea::setAuthorToolsVisible(bool visible) {
    CatalogCommands* commands = parts_.catalog->commands();
    if (QToolBar* tools = commands->toolBar()) tools->setVisible(visible);
    if (QMenu* menu = commands->menu()) menu->menuAction()->setVisible(visible);
    open_->setVisible(visible);
}

void BookArea::chooseBookFolder() {
    const QString dir = QFileDialog::getExistingDirectory(
        parts_.window, QString::fromUtf8(catalogtexts::kOpenBook),
        QString::fromStdString(parts_.state->dialogFolder.string()));
    if (dir.isEmpty()) return;
    openBookFolder(std::filesystem::path(dir.toStdString()));
}

bool BookArea::openBookFolder(const std::filesystem::path& folder) {
    // The new folder is opened before anything is left behind. A folder that fails to open only
    // produces a message, and the current book stays as it is.
    catalog::OpenedBook opened = catalog::BookFolder(folder).open();
    if (!opened.ok()) {
        parts_.notices->mymessage(QString::fromStdString(opened.message));
        return false;
    }
    BookSession* session = parts_.session;
    ContentArea* content = parts_.content;
    CatalogCommands* commands = parts_.catalog->commands();
    // Leave the book that is open: its edits and catalog are saved first.
    content->flush();
    parts_.state->entryModified = content->isModified();
    saveCatalog();
    content->closeBook();
    commands->setBook(nullptr);

    session->openLocal(std::move(opened), folder);
    catalog::CatalogBook* book = session->book();
    MainState& state = *parts_.state;
    state.bookId = gbk::fromUtf8(folder.filename().string());
    state.catalogLoaded = true;
    state.dialogFolder = folder.parent_path();
    CatalogIcons::instance().loadBookPictures(folder);

    // ContentBook gives the content area the new book, its working folder, the program's temporary
    // folders, the book id, the book's keys and the current rights.
    ContentBook cb;
    cb.book = book;
    cb.folders.working = folder;
    cb.folders.tempData = parts_.folders->tempData;
    cb.folders.bookIdGbk = state.bookId;
    cb.folders.keys = book->keys;
    cb.programTemp = parts_.folders->temp;
    cb.rights = rights_();
    const view::BookOptions options = view::authorBookOptions(folder);
    fillContentBook(cb, options);
    content->openBook(cb);

    commands->setWorkingFolder(folder);
    commands->setTemplateFolder(parts_.folders->tempWork);
    bookDisplay_ = readsoftinis(displaySettingsFile(folder));
    applyAddSettings();
    commands->setBook(book);
    properties_->setBook(book);
    catalog::ApplyContext context;
    context.tempWorkFolder = parts_.folders->tempWork;
    properties_->setApplyContext(context);
    properties_->setMusicPlaces(settingsfiles::saveinifile(folder));
    // Book pictures numbered 11 to 20 fill slots 0 to 9: picture 11 goes to pictures[0] and
    // picture 20 to pictures[9].
    std::array<bool, 10> pictures{};
    for (int n = 11; n <= 20; ++n)
        pictures[static_cast<std::size_t>(n - 11)] = CatalogIcons::instance().hasBookPicture(n);
    properties_->setBookPictures(pictures);

    parts_.window->setWindowTitle(texts::applicationTitle() + QStringLiteral(" - ") +
                                  QString::fromStdString(folder.filename().string()));
    // bookSettings may be absent; then the options only serve to fill the content book.
    if (parts_.bookSettings) parts_.bookSettings->apply(options);
    if (!book->tree.empty()) content->treeChange(0);
    return true;
}

void BookArea::settingsChanged() {
    // Only a local session with an open book has a display record to reread.
    if (!parts_.session->isLocal() || !parts_.session->book()) return;
    const std::filesystem::path folder = parts_.session->location().workingFolder;
    bookDisplay_ = readsoftinis(displaySettingsFile(folder));
    applyAddSettings();
    view::BookOptions options = view::authorBookOptions(folder);
    // The dialog stored where the window is: it stays there.
    options.window.placement.reset();
    if (parts_.bookSettings) parts_.bookSettings->apply(options);
}

bool BookArea::createBook() {
    // Refused when newBook_ names no folder, and in reader mode.
    if (newBook_.empty() || parts_.state->readerMode) return false;
    const catalog::BookFolder folder(newBook_);
    // A folder that already has a catalog is simply opened. Otherwise the catalog, the keys and
    // the settings are created in that order with one timestamp, stopping at the first failing
    // step.
    if (!folder.hasCatalog()) {
        const double now = dtime::now();
        const pack::Keys keys = keys_ ? keys_() : pack::kDefaultBookKeys;
        Status st = folder.create(keys, now);
        if (st) st = folder.saveKeys(keys);
        if (st) st = folder.createSettings(now);
        if (!st) {
            parts_.notices->reportError(0, toGbk(QString::fromStdString(st.message())));
            return false;
        }
    }
    return openBookFolder(newBook_);
}

void BookArea::applyAddSettings() {
    catalog::AddSettings add;
    add.creator = parts_.state->userName;
    add.nameRule = [](std::string_view text) { return view::getmlstr(text); };
    add.fileNameRule = [](std::string_view path) { return view::getmlstr1(path); };
    const std::string& bytes = bookDisplay_.bytes;
    // For example, a record of 1008 bytes or fewer leaves both defaults at their AddSettings
    // values; from 1009 bytes on, bytes 713 and 1008 are both read.
    if (bytes.size() > kDefaultSelectedIconOffset) {
        add.defaultIcon = static_cast<std::uint8_t>(bytes[kDefaultIconOffset]);
        add.defaultSelectedIcon = static_cast<std::uint8_t>(bytes[kDefaultSelectedIconOffset]);
    }
    parts_.catalog->commands()->setAddSettings(std::move(add));
}

namespace {

import::ContentPlaces placesOf(const BookSession& session, const FolderSet& folders,
                               const MainState& state){import::ContentPlaces f;
f.working = session.folder();
f.tempData = folders.tempData;
f.bookIdGbk = state.bookId;
f.userNameGbk = state.userName;
f.tempWork = folders.tempWork;
return f;
} // namespace

} // namespace qk::ui

// Stores content for an entry the commands just added. index and the commands' last add result
// must name the same node, which the tree check below confirms.
void BookArea::storeNewEntryContent(int index) {
    BookSession* session = parts_.session;
    catalog::CatalogBook* book = session->isLocal() ? session->book() : nullptr;
    // Nothing is stored for a session that is not local, when no book is open, or for a negative
    // index.
    if (!book || index < 0) return;
    ContentArea* content = parts_.content;
    const catalog::AddResult& added = parts_.catalog->commands()->lastAdd();
    catalog::CatalogNode* node = added.node;
    if (!node || book->tree.nodeAt(static_cast<std::size_t>(index)) != node) return;
    try {
        switch (added.content) {
        case catalog::NewContent::takeFile: {
            const std::filesystem::path file = safepath::fromGbk(added.contentFile);
            const import::StoredContent st = import::storeFileAsContent(
                *book, node, file, placesOf(*session, *parts_.folders, *parts_.state));
            // A failed import leaves the added entry in place and names the file in the message.
            if (!st.ok()) {
                parts_.notices->mymessage(QString::fromStdString(file.string()) +
                                          QString::fromUtf8(store::kImportErrorText));
                break;
            }
            // The entry shows what it now holds.
            content->showEntry(index);
            break;
        }
        case catalog::NewContent::emptyEntry:
            break;
        // savedata runs only when the new entry is rich text and is the one open in the text view;
        // otherwise nothing is written.
        case catalog::NewContent::editorContent:
            // A rich-text entry keeps the (empty) editor at once; other entries show an
            // empty page until something is stored.
            if (node->record().contentKind() == view::kind::RichText &&
                content->activeView() == content->textView() && content->currentIndex() == index)
                content->savedata();
            break;
        }
    } catch (const std::exception& e) {
        // Exceptions from storing are shown as errors here and go no further.
        parts_.notices->reportError(0, toGbk(QString::fromUtf8(e.what())));
    }
}

void BookArea::showPropertyPanel() {
    BookSession* session = parts_.session;
    catalog::CatalogBook* book = session->isLocal() ? session->book() : nullptr;
    properties_->setBook(book);
    catalog::CatalogNode* node = book ? parts_.catalog->commands()->currentNode() : nullptr;
    catalog::EntryExtras extras;
    if (node) {
        extras = catalog::readEntryExtras(catalog::entryExtrasFile(session->folder()),
                                          node->record().entryId());
        extras.linkedFile = import::linkedFileOf(session->folder(), node->record());
    }
    properties_->S1Click(node, extras);
}

void BookArea::afterPropertiesApplied() {
    BookSession* session = parts_.session;
    catalog::CatalogBook* book = session->isLocal() ? session->book() : nullptr;
    if (!book) return;
    Notices* notices = parts_.notices;
    const catalog::ApplyResult& r = properties_->lastApplied();
    catalog::CatalogNode* node = r.node;
    // indexOf yields size_t(-1) for a node no longer in the tree; such a result is dropped.
    if (!node || book->tree.indexOf(node) == static_cast<std::size_t>(-1)) return;
    const int index = static_cast<int>(book->tree.indexOf(node));
    try {
        bool stored = false;
        const import::ContentPlaces places = placesOf(*session, *parts_.folders, *parts_.state);
        // The linked file and the web address are stored independently. stored becomes true when
        // either succeeds, and each failure is reported on its own.
        if (r.linkedFile) {
            const Status st = import::storeLinkedFile(*book, node, *r.linkedFile, places);
            if (st)
                stored = true;
            else
                notices->mymessage(fromGbk(*r.linkedFile) +
                                   QString::fromUtf8(store::kImportErrorText));
        }
        if (r.webAddress) {
            const Status st = import::storeWebAddress(*book, node, *r.webAddress, places);
            if (st)
                stored = true;
            else
                notices->reportError(0, toGbk(QString::fromStdString(st.message())));
        }
        // The program link, the music and the address are kept beside the record.
        const std::filesystem::path extrasFile = catalog::entryExtrasFile(session->folder());
        const std::string id = node->record().entryId();
        catalog::EntryExtras extras = catalog::readEntryExtras(extrasFile, id);
        // The program link is always replaced, and the music file only on a set or clear. The web
        // address is taken when given, but cleared whenever the record's linkKind is not 2.
        extras.programLink = r.programLink;
        if (r.music == catalog::MusicChange::set) extras.musicFile = r.musicFile;
        if (r.music == catalog::MusicChange::clear) extras.musicFile.clear();
        if (r.webAddress) extras.webAddress = *r.webAddress;
        if (node->record().linkKind() != 2) extras.webAddress.clear();
        if (const Status st = catalog::writeEntryExtras(extrasFile, id, extras); !st)
            notices->reportError(0, toGbk(QString::fromStdString(st.message())));
        // A stored link is shown at once (the address page in the page view).
        if (stored && parts_.content->currentIndex() == index) parts_.content->showEntry(index);
    } catch (const std::exception& e) {
        notices->reportError(0, toGbk(QString::fromUtf8(e.what())));
    }
    // The tree is repainted on every path past the early returns, failures included.
    parts_.catalog->catalogTree()->viewport()->update();
}

void BookArea::setDefaultIcon(bool selectedIcon, int number) {
    BookSession* session = parts_.session;
    if (!session->isLocal() || session->folder().empty()) return;
    std::string& bytes = bookDisplay_.bytes;
    // A short or empty record is padded with zero bytes up to DisplaySettings::kSize so the write
    // below lands inside it.
    if (bytes.size() < DisplaySettings::kSize) bytes.resize(DisplaySettings::kSize, '\0');
    bytes[selectedIcon ? kDefaultSelectedIconOffset : kDefaultIconOffset] =
        static_cast<char>(catalog::defaultIconStored(number));
    if (const Status st = savesoftinis(bookDisplay_, session->folder()); !st)
        parts_.notices->reportError(0, toGbk(QString::fromStdString(st.message())));
    // Re-applying hands the record, now holding the new default, to the commands for the next
    // added entries.
    applyAddSettings();
}

bool BookArea::saveCatalog() {
    // Returns false after reporting the session's save error. openBookFolder calls this before
    // leaving a book.
    const Status s = parts_.session->save();
    if (!s) {
        parts_.notices->reportError(0, toGbk(QString::fromStdString(s.message())));
        return false;
    }
    return true;
}

} // namespace qk::ui
