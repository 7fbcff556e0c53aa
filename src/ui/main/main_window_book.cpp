// The main window's side of the catalog: opening a book folder, the catalog commands' menus
// and tool bar, the property panel and the link between catalog selection and content area.
#include <QAction>
#include <QFileDialog>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <exception>

#include "catalog/book_folder.h"
#include "catalog/editing/catalog_images.h"
#include "catalog/editing/entry_extras_file.h"
#include "catalog/properties/icon_numbers.h"
#include "import/entry_content.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "store/content_store.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/app/program_texts.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_icons.h"
#include "ui/catalog/catalog_model.h"
#include "ui/catalog/catalog_texts.h"
#include "ui/catalog/catalog_tree_view.h"
#include "ui/content/text_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"
#include "ui/properties/property_panel_widget.h"
#include "view/entry_name.h"

namespace qk::ui {

namespace {
// The book defaults for new entries' icons in the display settings record ("设为默认").
constexpr std::size_t kDefaultIconOffset = 713;
// Both offsets index the book's display settings bytes; they are read in applyAddSettings and
// written in setDefaultIcon.
constexpr std::size_t kDefaultSelectedIconOffset = 1008;

import::ContentPlaces storeFolders(const std::filesystem::path& book, const FolderSet& folders,
                                   const MainState& state){import::ContentPlaces f;
// Collects the places the import code stores content into: the open book folder as the working
// place, the program's temp folders, and the book id and user name as GBK text.
f.working = book;
f.tempData = folders.tempData;
f.bookIdGbk = state.bookId;
f.userNameGbk = state.userName;
f.tempWork = folders.tempWork;
return f;
} // namespace
} // namespace qk::ui

// Puts the Open Book action in the File menu, adds the catalog commands' own menu and tool bar,
// and connects the commands, the content area and the property panel. It uses catalog_, content_,
// splitter_ and notices_, so they must already exist; properties_ is created here.
void MainWindow::wireCatalog() {
    CatalogCommands* commands = catalog_->commands();
    auto* open = new QAction(QString::fromUtf8(catalogtexts::kOpenBook), this);
    open->setObjectName(QStringLiteral("OpenBookFolder"));
    connect(open, &QAction::triggered, this, &MainWindow::chooseBookFolder);
    menuNamed(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"))->addAction(open);
    menuBar()->addMenu(commands->menu());
    addToolBar(commands->toolBar());

    commands->setMessenger([this](const QString& text) { notices_->mymessage(text); });
    // Called before the catalog is edited. It yields true only when the shown entry is unmodified
    // or savedata succeeds.
    commands->setBeforeEdit([this] {
        // The shown entry's edits go into its data file while its index still names it.
        content_->flush();
        return !content_->isModified() || content_->savedata();
    });
    // Keeps state_.currentEntry in step with the catalog selection and decides what the content
    // area shows.
    connect(commands, &CatalogCommands::currentEntryChanged, this,
            [this, commands](int old, int now) {
                state_.currentEntry = now;
                // Without a book, only the index is recorded.
                if (!book_) return;
                if (now < 0) {
                    content_->clear(); // the catalog is empty now
                    return;
                }
                if (old == now) {
                    // Another entry took the shown index (inserted before it, or the shown one
                    // deleted): its edits were saved before the change, so show the new one.
                    content_->showEntry(now);
                    return;
                }
                // When the content area keeps the old entry (Stayed), the tree selection and the
                // recorded index go back to the old one, so tree and page agree.
                if (content_->treeChange(now) == ContentArea::SwitchResult::Stayed) {
                    commands->selectEntry(old);
                    state_.currentEntry = old;
                }
            });
    // The opposite direction: a switch started in the content area moves the tree selection.
    connect(content_, &ContentArea::currentEntryChanged, commands, [this, commands](int index) {
        commands->selectEntry(index);
        state_.currentEntry = index;
    });
    connect(commands, &CatalogCommands::catalogEdited, this, [this] {
        if (book_) state_.catalogChanged = book_->catalogChanged;
    });
    connect(commands, &CatalogCommands::saveRequested, this, [this] { saveCatalog(); });
    // The splitter is disabled while a catalog or property panel is open, and enabled again when
    // it closes.
    connect(commands, &CatalogCommands::panelOpened, this,
            [this](bool isOpen) { splitter_->setEnabled(!isOpen); });

    properties_ = new PropertyPanelWidget(this);
    properties_->setMessenger([this](const QString& text) { notices_->mymessage(text); });
    connect(properties_, &PropertyPanelWidget::panelOpened, this,
            [this](bool isOpen) { splitter_->setEnabled(!isOpen); });
    connect(properties_, &PropertyPanelWidget::applied, this, [this] { afterPropertiesApplied(); });
    connect(properties_, &PropertyPanelWidget::defaultIconChosen, this,
            &MainWindow::setDefaultIcon);
    connect(commands, &CatalogCommands::entryAdded, this, &MainWindow::storeNewEntryContent);
    // Tells the commands whether the text view is the active view and, if so, gives its plain
    // text; otherwise it gives false and an empty string.
    commands->setEditorState([this]() -> std::pair<bool, std::string> {
        if (content_->activeView() != content_->textView()) return {false, {}};
        return {true, content_->textView()->plainText()};
    });
    // After the built-in icons are reset, the tree's viewport is repainted so that it draws the
    // new icons.
    connect(properties_, &PropertyPanelWidget::builtInIconsReset, this, [this] {
        CatalogIcons::instance().resetBuiltIn();
        catalog_->catalogTree()->viewport()->update();
    });
    connect(commands, &CatalogCommands::propertiesRequested, this, &MainWindow::showPropertyPanel);
}

void MainWindow::chooseBookFolder() {
    const QString dir =
        QFileDialog::getExistingDirectory(this, QString::fromUtf8(catalogtexts::kOpenBook),
                                          QString::fromStdString(state_.dialogFolder.string()));
    // An empty result means the dialog was cancelled, so the open book stays.
    if (dir.isEmpty()) return;
    openBookFolder(std::filesystem::path(dir.toStdString()));
}

bool MainWindow::openBookFolder(const std::filesystem::path& folder) {
    // The new folder is opened before the current book is touched, so a folder that fails to open
    // leaves the current book and its state unchanged.
    catalog::OpenedBook opened = catalog::BookFolder(folder).open();
    if (!opened.ok()) {
        notices_->mymessage(QString::fromStdString(opened.message));
        return false;
    }
    // Leave the book that is open: its edits and catalog are saved first.
    flushEditorIntoEntry();
    // A failed save is reported inside saveCatalog but does not stop the switch.
    saveCatalog();
    content_->closeBook();
    CatalogCommands* commands = catalog_->commands();
    commands->setBook(nullptr);

    // book_ is replaced only after the flush and save above, which both act on the old book.
    book_ = std::move(opened.book);
    bookLocation_ = opened.location;
    // The book id is the folder's last name converted to GBK; the next folder dialog starts in the
    // folder that holds this book.
    state_.bookId = gbk::fromUtf8(folder.filename().string());
    state_.catalogLoaded = true;
    state_.catalogChanged = false;
    state_.dialogFolder = folder.parent_path();
    CatalogIcons::instance().loadBookPictures(folder);

    // The content area gets the book, its places, its keys and the rights in force before the
    // commands and panel are given the book.
    ContentBook cb;
    cb.book = book_.get();
    cb.folders.working = folder;
    cb.folders.tempData = folders_.tempData;
    cb.folders.bookIdGbk = state_.bookId;
    cb.folders.keys = book_->keys;
    cb.programTemp = folders_.temp;
    cb.rights = rightsInForce();
    content_->openBook(cb);

    commands->setWorkingFolder(folder);
    commands->setTemplateFolder(folders_.tempWork);
    bookFolder_ = folder;
    // The book's display settings are read before applyAddSettings, which takes the default icons
    // from them.
    bookDisplay_ = readsoftinis(displaySettingsFile(folder));
    applyAddSettings();
    commands->setBook(book_.get());
    properties_->setBook(book_.get());
    catalog::ApplyContext context;
    context.tempWorkFolder = folders_.tempWork;
    properties_->setApplyContext(context);
    properties_->setMusicPlaces(settingsfiles::saveinifile(folder));
    // Book pictures 11 to 20 go to slots 0 to 9; for example, picture 11 fills slot 0 and picture
    // 20 fills slot 9.
    std::array<bool, 10> pictures{};
    for (int n = 11; n <= 20; ++n)
        pictures[static_cast<std::size_t>(n - 11)] = CatalogIcons::instance().hasBookPicture(n);
    properties_->setBookPictures(pictures);

    setWindowTitle(texts::applicationTitle() + QStringLiteral(" - ") +
                   QString::fromStdString(folder.filename().string()));
    // With an empty tree the recorded index is left as it was and nothing is shown.
    if (!book_->tree.empty()) {
        state_.currentEntry = 0;
        content_->treeChange(0);
    }
    return true;
}

// Builds the settings that new entries are added with: the user as creator, the naming rules, and
// the default icons when the record holds them.
void MainWindow::applyAddSettings() {
    catalog::AddSettings add;
    add.creator = state_.userName;
    add.nameRule = [](std::string_view text) { return view::getmlstr(text); };
    add.fileNameRule = [](std::string_view path) { return view::getmlstr1(path); };
    const std::string& bytes = bookDisplay_.bytes;
    // The test must pass for the larger offset, which also covers the smaller one; a record of
    // exactly 1008 bytes fails it, so the default icons are left unset.
    if (bytes.size() > kDefaultSelectedIconOffset) {
        add.defaultIcon = static_cast<std::uint8_t>(bytes[kDefaultIconOffset]);
        add.defaultSelectedIcon = static_cast<std::uint8_t>(bytes[kDefaultSelectedIconOffset]);
    }
    catalog_->commands()->setAddSettings(std::move(add));
}

// Runs after the catalog commands add an entry, and stores the content the add asked for.
void MainWindow::storeNewEntryContent(int index) {
    if (!book_ || index < 0) return;
    const catalog::AddResult& added = catalog_->commands()->lastAdd();
    catalog::CatalogNode* node = added.node;
    // Acts only when the last add's node is the one now at this index; otherwise the add result
    // does not belong to this entry.
    if (!node || book_->tree.nodeAt(static_cast<std::size_t>(index)) != node) return;
    try {
        switch (added.content) {
        case catalog::NewContent::takeFile: {
            const std::filesystem::path file = safepath::fromGbk(added.contentFile);
            const import::StoredContent st = import::storeFileAsContent(
                *book_, node, file, storeFolders(bookFolder_, folders_, state_));
            // A failed store names the file in the message and leaves the entry empty, without
            // showing it.
            if (!st.ok()) {
                notices_->mymessage(QString::fromStdString(file.string()) +
                                    QString::fromUtf8(store::kImportErrorText));
                break;
            }
            // The entry shows what it now holds.
            content_->showEntry(index);
            break;
        }
        case catalog::NewContent::emptyEntry:
            break;
        case catalog::NewContent::editorContent:
            // A rich-text entry keeps the (empty) editor at once; other entries show an
            // empty page until something is stored.
            if (node->record().contentKind() == view::kind::RichText &&
                content_->activeView() == content_->textView() && content_->currentIndex() == index)
                content_->savedata();
            break;
        }
    } catch (const std::exception& e) {
        notices_->reportError(0, toGbk(QString::fromUtf8(e.what())));
    }
    // The changed flag is copied even after a failed store or an exception, because the node
    // itself was already added.
    state_.catalogChanged = book_->catalogChanged;
}

void MainWindow::showPropertyPanel() {
    CatalogCommands* commands = catalog_->commands();
    properties_->setBook(book_.get());
    // Without a book the node is null, and the panel is opened with empty extras.
    catalog::CatalogNode* node = book_ ? commands->currentNode() : nullptr;
    catalog::EntryExtras extras;
    if (node) {
        extras = catalog::readEntryExtras(catalog::entryExtrasFile(bookFolder_),
                                          node->record().entryId());
        extras.linkedFile = import::linkedFileOf(bookFolder_, node->record());
    }
    // The extras file and the linked file are read fresh each time the panel opens.
    properties_->S1Click(node, extras);
}

// Runs after the property panel applies its changes. It stores a linked file or web address as
// content, rewrites the entry's extras and repaints the tree.
void MainWindow::afterPropertiesApplied() {
    if (!book_) return;
    const catalog::ApplyResult& r = properties_->lastApplied();
    catalog::CatalogNode* node = r.node;
    // indexOf returns size_t(-1) for a node no longer in the tree, for example one deleted while
    // the panel was open.
    if (!node || book_->tree.indexOf(node) == static_cast<std::size_t>(-1)) return;
    const int index = static_cast<int>(book_->tree.indexOf(node));
    try {
        bool stored = false;
        const import::ContentPlaces folders = storeFolders(bookFolder_, folders_, state_);
        // The linked file and the web address are stored on their own; success of either marks the
        // entry for re-showing.
        if (r.linkedFile) {
            const Status st = import::storeLinkedFile(*book_, node, *r.linkedFile, folders);
            if (st)
                stored = true;
            else
                notices_->mymessage(fromGbk(*r.linkedFile) +
                                    QString::fromUtf8(store::kImportErrorText));
        }
        if (r.webAddress) {
            const Status st = import::storeWebAddress(*book_, node, *r.webAddress, folders);
            if (st)
                stored = true;
            else
                notices_->reportError(0, toGbk(QString::fromStdString(st.message())));
        }
        // The program link, the music and the address are kept beside the record.
        const std::filesystem::path extrasFile = catalog::entryExtrasFile(bookFolder_);
        const std::string id = node->record().entryId();
        catalog::EntryExtras extras = catalog::readEntryExtras(extrasFile, id);
        extras.programLink = r.programLink;
        // The music file is left as read unless the panel set or cleared it.
        if (r.music == catalog::MusicChange::set) extras.musicFile = r.musicFile;
        if (r.music == catalog::MusicChange::clear) extras.musicFile.clear();
        if (r.webAddress) extras.webAddress = *r.webAddress;
        // Any link kind other than 2 drops the stored web address, even one written just above.
        if (node->record().linkKind() != 2) extras.webAddress.clear();
        if (const Status st = catalog::writeEntryExtras(extrasFile, id, extras); !st)
            notices_->reportError(0, toGbk(QString::fromStdString(st.message())));
        // A stored link is shown at once (the address page in the page view).
        if (stored && content_->currentIndex() == index) content_->showEntry(index);
    } catch (const std::exception& e) {
        notices_->reportError(0, toGbk(QString::fromUtf8(e.what())));
    }
    catalog_->catalogTree()->viewport()->update();
    state_.catalogChanged = book_->catalogChanged;
}

// Writes one default icon byte into the book's display settings, saves them, and applies the new
// defaults.
void MainWindow::setDefaultIcon(bool selectedIcon, int number) {
    if (!book_ || bookFolder_.empty()) return;
    std::string& bytes = bookDisplay_.bytes;
    // A short or empty record is padded with zero bytes to DisplaySettings::kSize before the byte
    // is written.
    if (bytes.size() < DisplaySettings::kSize) bytes.resize(DisplaySettings::kSize, '\0');
    bytes[selectedIcon ? kDefaultSelectedIconOffset : kDefaultIconOffset] =
        static_cast<char>(catalog::defaultIconStored(number));
    // A failed save is reported, but the add settings are still refreshed from the bytes in
    // memory.
    if (const Status st = savesoftinis(bookDisplay_, bookFolder_); !st)
        notices_->reportError(0, toGbk(QString::fromStdString(st.message())));
    // New entries use the changed default at once, without reopening the book.
    applyAddSettings();
}

bool MainWindow::saveCatalog() {
    // Without a book there is nothing to save, so it reports success and callers such as
    // openBookFolder carry on.
    if (!book_) return true;
    const Status s = catalog::BookFolder::save(*book_, bookLocation_);
    if (!s) {
        notices_->reportError(0, toGbk(QString::fromStdString(s.message())));
        return false;
    }
    // The window's flag is copied from the book as it stands after the save.
    state_.catalogChanged = book_->catalogChanged;
    return true;
}

} // namespace qk::ui
