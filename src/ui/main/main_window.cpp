/*
 * Builds the program's main window: a splitter holding the catalog pane and the content area, plus
 * a status bar. Many work areas are then created, all sharing one WindowParts bundle that points
 * at these widgets, the run state, the folders, the notices and menuNamed. The areas are wired
 * together through hook lambdas and signals. formCreate runs the start-up sequence as numbered
 * steps, each of which can end start-up with Failed or CloseForm. Closing this window never ends
 * the program itself: it saves, asks the pending questions, and hands the end to the drop window's
 * close timer.
 */
#include "ui/main/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <unistd.h>

#include "appearance/language_file.h"
#include "shell/delphi_time.h"
#include "shell/error_log.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"
#include "shell/viewer_handoff.h"
#include "ui/advert/advert_area.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/app/program_texts.h"
#include "ui/appearance/action_icons.h"
#include "ui/appearance/window_look_area.h"
#include "ui/attach/attachment_area.h"
#include "ui/catalog/book_area.h"
#include "ui/catalog/catalog_look.h"
#include "ui/content/pdf_guard.h"
#include "ui/content/pdf_tool_bar.h"
#include "ui/content/reading_commands.h"
#include "ui/drop/drop_capture.h"
#include "ui/drop/drop_window.h"
#include "ui/drop/key_guard.h"
#include "ui/editing/page_edit_area.h"
#include "ui/import/import_area.h"
#include "ui/links/link_follower.h"
#include "ui/links/page_area.h"
#include "ui/links/page_commands.h"
#include "ui/login/online_session.h"
#include "ui/login/session_controller.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/control_texts.h"
#include "ui/main/empty_menus.h"
#include "ui/main/menu_order.h"
#include "ui/main/run_files.h"
#include "ui/main/status_panels.h"
#include "ui/main/window_parts.h"
#include "ui/office/office_area.h"
#include "ui/password/password_area.h"
#include "ui/reader/reader_controller.h"
#include "ui/reader/reader_session.h"
#include "ui/reading/comments_area.h"
#include "ui/reading/reading_aids_area.h"
#include "ui/search/search_indexer.h"
#include "ui/session/book_session.h"
#include "ui/session/book_settings_applier.h"
#include "ui/session/catalog_autosave.h"
#include "ui/settings/settings_area.h"
#include "ui/skin/skin_area.h"
#include "ui/text/text_tools_area.h"
#include "ui/upload/author_catalog_restore.h"
#include "ui/upload/publish_controller.h"
#include "ui/upload/server_upload_commands.h"

namespace qk::ui {

namespace {

// Catalog row height in pixels, applied at start-up step 209.
constexpr int kTreeItemHeight = 20;

} // namespace

MainWindow::MainWindow(DropWindow* dropWindow, QWidget* parent)
    : QMainWindow(parent), drop_(dropWindow) {
    // Notices exists before buildAreas because every area receives it through parts.notices.
    notices_ = std::make_unique<Notices>(messages_, this);
    // The session is created before buildWindow, since the catalog pane and the content area are
    // built with it.
    session_ = new BookSession(this);
    // buildWindow must come first: buildAreas copies splitter_, catalog_, content_ and status_
    // into parts, and they would still be null otherwise. Menu ordering and icons run after the
    // areas have made their menus and actions.
    buildWindow();
    buildAreas();
    orderMenus(menuBar());
    ActionIcons::apply(this);
    // After a reported error the work area takes input again.
    connect(notices_.get(), &Notices::errorReported, this, [this] { splitter_->setEnabled(true); });
    // The content area reports in std::string; the text goes through QString into GBK before it
    // reaches the notices.
    content_->setErrorReporter([this](int number, const std::string& text) {
        notices_->reportError(number, toGbk(QString::fromStdString(text)));
    });
    content_->setDeferredMessagePoster([this](int code) { notices_->postMessage(code); });
    content_->setMessageText([this](int code) { return messages_.text(code); });
}

MainWindow::~MainWindow() {
    // The views stop using the book before it goes.
    content_->closeBook();
    catalog_->clear();
    session_->closeBook();
}

void MainWindow::buildWindow() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(texts::applicationTitle());
    // The program ends through the drop window, never because this window closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    catalog_ = new CatalogPane(splitter_, session_);
    content_ = new ContentArea(splitter_, session_);
    splitter_->addWidget(catalog_);
    splitter_->addWidget(content_);
    // Only the content side grows when the window is resized; 260 and 740 are the starting widths.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({260, 740});
    setCentralWidget(splitter_);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    versionPanel_ = new QLabel(statusBar());
    versionPanel_->setObjectName(QStringLiteral("StatusBar1Version"));
    versionPanel_->setTextFormat(Qt::PlainText);
    versionPanel_->setText(texts::versionPanel());
    statusBar()->addWidget(versionPanel_);
    status_ = new StatusPanels(statusBar());
    resize(1000, 700);
}

void MainWindow::buildAreas() {
    WindowParts parts;
    parts.window = this;
    parts.session = session_;
    parts.catalog = catalog_;
    parts.content = content_;
    parts.notices = notices_.get();
    parts.status = status_;
    parts.state = &state_;
    parts.folders = &folders_;
    parts.workArea = splitter_;
    // Areas ask for a bar menu by object name. The first request creates the menu with its title,
    // and later requests get the same menu, so several areas can fill one menu.
    parts.menu = [this](const QString& name, const QString& title) {
        return menuNamed(name, title);
    };
    parts.bookSettings = new BookSettingsApplier(parts);
    auto save = [this] { return saveCatalog(); };

    AuthorCatalogRestore::Hooks restore;
    // These hooks read publishArea_ and bookArea_, which are assigned further down. They must not
    // run before buildAreas has finished.
    restore.account = [this] { return publishArea_->publishAccount(); };
    restore.openBook = [this](const std::filesystem::path& f) { return openBookFolder(f); };
    restore.newBookFolder = [this](const std::filesystem::path& f) {
        bookArea_->setNewBookFolder(f);
    };
    auto* restoreArea = new AuthorCatalogRestore(parts, std::move(restore));

    SessionController::Hooks login;
    // On a server change the publish server is forgotten first, and then the restore area reloads
    // the book for the new server.
    login.reloadFromServer = [this, restoreArea](const std::filesystem::path& f,
                                                 const online::ServerState& account) {
        publishArea_->forgetPublishServer();
        restoreArea->reloadFromServer(f, account);
    };
    login.bringToFront = [this] { bringToFront(); };
    login.requestClose = [this] { requestClose(); };
    login.openBook = [this](const std::filesystem::path& folder) { return openBookFolder(folder); };
    login.newBookFolder = [this](const std::filesystem::path& f) {
        bookArea_->setNewBookFolder(f);
    };
    login.setDropCaption = [this](const QString& caption) {
        // drop_ may be null; then the caption is simply not set.
        if (drop_) drop_->setWindowTitle(caption);
    };
    sessionArea_ = new SessionController(parts, std::move(login));
    connect(sessionArea_, &SessionController::loggedIn, this, &MainWindow::loggedIn);
    // A login both shows this window, through loggedIn, and reaches the drop window's showform7.
    if (drop_)
        connect(sessionArea_, &SessionController::loggedIn, drop_.data(), &DropWindow::showform7);

    bookArea_ = new BookArea(
        parts, [this] { return rightsInForce(); }, [this] { return sessionArea_->bookKeys(); });
    textArea_ = new TextToolsArea(parts, save);
    importArea_ = new ImportArea(parts);
    connect(importArea_, &ImportArea::finished, textArea_, &TextToolsArea::update);
    pageArea_ = new PageArea(parts, textArea_->links(), save);
    new LinkFollower(parts, textArea_->links());
    new ReadingCommands(parts);
    // The text area's history buttons reuse the page commands' actions named B1 and QJ.
    textArea_->setHistoryActions(pageArea_->commands()->action(QStringLiteral("B1")),
                                 pageArea_->commands()->action(QStringLiteral("QJ")));
    auto* pageEditing = new PageEditArea(parts, pageArea_->commands());
    textArea_->toolBar()->addAction(pageEditing->htmAction());
    new OfficeArea(parts, pageEditing->bar(), pageArea_->commands());
    new DropCapture(parts, drop_, importArea_);
    auto* keyGuard = new KeyGuard(parts);
    new PdfGuard(parts);

    PublishController::Hooks publish;
    publish.saveCatalog = save;
    publish.onlineSession = [this]() -> const OnlineSession* { return onlineSession(); };
    publishArea_ = new PublishController(parts, std::move(publish));
    connect(publishArea_, &PublishController::finished, this, &MainWindow::publishFinished);
    new ServerUploadCommands(parts, publishArea_);

    auto serverBase = [this] {
        const OnlineSession* s = onlineSession();
        return s ? s->state.paths.bookFolderAddress() : std::string();
    };
    SearchArea::Hooks search;
    search.serverBase = serverBase;
    search.saveCatalog = save;
    searchArea_ = new SearchArea(parts, std::move(search));
    connect(searchArea_->indexer(), &SearchIndexer::uploadRequested, publishArea_,
            &PublishController::uploadSearchData);

    ReaderController::Hooks reader;
    reader.bringToFront = [this] { bringToFront(); };
    reader.requestClose = [this] { requestClose(); };
    auto* settingsArea = new SettingsArea(parts);
    connect(settingsArea, &SettingsArea::settingsChanged, bookArea_, &BookArea::settingsChanged);
    // exportArea_ is assigned after this lambda is made, so the hook relies on running only after
    // construction. hideEmptyMenus comes last because it judges menus by the visibility the
    // updates above have just settled.
    reader.hideAuthorTools = [this, settingsArea] {
        bookArea_->setAuthorToolsVisible(false);
        settingsArea->update();
        publishArea_->setVisible(false);
        importArea_->update();
        textArea_->update();
        exportArea_->update();
        hideEmptyMenus(menuBar());
    };
    readerArea_ = new ReaderController(parts, std::move(reader));
    // Autosave failures are reported with error number 0.
    autosave_ = new CatalogAutosave(
        session_,
        [this](const Status& st) {
            notices_->reportError(0, toGbk(QString::fromStdString(st.message())));
        },
        this);
    exportArea_ = new ExportArea(parts);
    printArea_ =
        new PrintArea(parts, textArea_->contextMenu(), [this] { importArea_->showPanel(); });
    connect(printArea_, &PrintArea::printButtonUsed, keyGuard, &KeyGuard::allowPrintOnce);
    new PdfToolBar(parts, [this] { printArea_->SpeedButton65Click(); });
    connect(readerArea_, &ReaderController::catalogShown, this, &MainWindow::readerCatalogShown);
    // The skin area gets the reader book's settings folder, or an empty path when no reader
    // session exists.
    auto* skins = new SkinArea(parts, {[this] {
                                   ReaderSession* r = readerSession();
                                   return r ? r->book().settingsTemp() : std::filesystem::path();
                               }});
    connect(readerArea_, &ReaderController::catalogShown, skins, &SkinArea::readerBookShown);
    exeArea_ = new ExeArea(parts, {[this] { return onlineSession(); },
                                   [this] { publishArea_->upalldataClick(); },
                                   [settingsArea] { settingsArea->openBookName(); }});
    ProgramUpdateController::Hooks program;
    program.requestClose = [this] { requestClose(); };
    // Offline reading holds only with a reader session whose book options allow it.
    program.offlineReading = [this] {
        const ReaderSession* r = readerSession();
        return r && r->book().options().offlineAllowed;
    };
    programArea_ = new ProgramUpdateController(parts, std::move(program));
    // Areas the window never calls: they live as the window's children.
    new AttachmentArea(parts);
    new PasswordArea(parts);
    new ReadingAidsArea(parts);
    new WindowLookArea(parts);
    new AdvertArea(parts);
    new CommentsArea(parts, serverBase);
}

StartupResult MainWindow::formCreate(const StartOptions& options) {
    // 1. A clean state.
    state_ = MainState{};
    state_.commandLine = options.commandLine;
    state_.searchMode = 0;
    state_.serverPathWord = toGbk(texts::serverPathWord());
    versionPanel_->setText(texts::versionPanel());

    // 2. Folders. Without a private scratch folder nothing can be unpacked safely.
    const Status folderStatus = blini(options.programFile, folders_);
    // Files an earlier run handed to outside viewers (their exit had to leave them).
    if (folderStatus) sweepHandedFiles(folders_.temp, static_cast<long>(::getpid()));
    notices_->setHome(folders_.home);
    notices_->setSupportAddress(supportAddress(programSettingsFile(folders_)));
    if (drop_) drop_->setUserSettingsFile(userSettingsFile(folders_));

    // 4. Built-in texts; the language file may replace them at step 10.
    Forminia();
    if (!folderStatus) {
        notices_->reportError(0, toGbk(QString::fromStdString(folderStatus.message())));
        return StartupResult::Failed;
    }

    // 5./6. A linked book or a book program opens its book in reader mode.
    const bool linked = state_.commandLine.hasLinkedBook;
    // Reader mode is entered for a book linked on the command line or for a book program; with a
    // link, the linked address wins.
    if (linked || programArea_->carriesBook()) {
        state_.readerMode = true;
        state_.bookAddress = linked ? state_.commandLine.linkedBook : programArea_->bookAddress();
        if (Status s = enterReaderForm(folders_); !s) {
            notices_->reportError(0, toGbk(QString::fromStdString(s.message())));
            return StartupResult::Failed;
        }
        // The reason was shown: the program ends.
        if (readerArea_->openLinkedBook()) return StartupResult::CloseForm;
        // The identity and the update check belong only to a book program, not to a linked book.
        if (!linked) {
            programArea_->showIdentity();
            if (programArea_->checkForUpdate()) return StartupResult::CloseForm;
        }
    }

    // Each step runs under its number; a failure is reported with that number as the error number
    // through reportStepFailure.
    StartupSteps steps(
        [this](int step, const std::string& text) { reportStepFailure(step, text); });
    StartupResult result = StartupResult::Ready;

    // 7.
    steps.run(200, [this] { registerHotKey(); });
    // 8.
    // 202: outside viewers follow the application's activation once they exist.
    // 9.
    steps.run(204, [this] { content_->detectViewers(); });
    // 10.
    steps.run(206, [this] { fileini(); });
    steps.run(207, [this] { filestartini(); });
    steps.run(208, [this] { loadlang(languageFile(folders_)); });
    // 11.
    steps.run(209, [this] { catalog_->setItemHeight(kTreeItemHeight); });
    // 12. Started from inside an unpacked archive: the files would vanish with it.
    steps.run(210, [this, &result] {
        // Example: no catalog loaded and the program started inside the temp folder. The message
        // is shown, result becomes CloseForm, and the return below comes before the login window
        // is shown.
        if (!state_.catalogLoaded && folders_.insideTemp) {
            notices_->mymessage(texts::insideArchive());
            result = StartupResult::CloseForm;
        }
    });
    if (result == StartupResult::CloseForm) return result;
    // 13.-16.
    // 211-213: the book's start splash, the title picture and the tool button pictures come
    // with the book settings and the skins.
    steps.run(214, [this] {
        // The version check is given the login window just shown.
        sessionArea_->showLoginWindow();
        programArea_->checkAuthorVersion(sessionArea_->loginWindow());
    });
    // A failure in any step run so far ends start-up as Failed, before the menus are set up.
    if (steps.failed()) return StartupResult::Failed;

    // 17.
    initMenus();
    // Shutdown queries are answered only after a successful start.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::answerShutdownQuery);
    return result;
}

QMenu* MainWindow::menuNamed(const QString& objectName, const QString& title) {
    // A stored null entry counts as absent and is replaced. The title is used only when the menu
    // is created; later callers' titles are ignored.
    if (auto it = menus_.find(objectName); it != menus_.end() && it->second) return it->second;
    QMenu* menu = menuBar()->addMenu(title);
    menu->setObjectName(objectName);
    menus_[objectName] = menu;
    return menu;
}

void MainWindow::reportStepFailure(int step, const std::string& text) {
    notices_->reportError(step, toGbk(QString::fromStdString(text)));
}

void MainWindow::Forminia() {
    // The download address comes from the program settings file, with a built-in default; it goes
    // into the default message table.
    const std::string download =
        readinifile(programSettingsFile(folders_), kSupportSection, appearance::kDownloadAddressKey,
                    appearance::kDefaultDownloadAddress);
    messages_ = appearance::MessageTable::defaults(download);
    messages_.setCaption(noticeCaptionGbk());
    captions_ = appearance::Captions::defaults();
    // The language file, loaded at step 208, can later overwrite these captions.
    applyControlTexts(this, captions_.assignments());
}

void MainWindow::registerHotKey() {
    // A second call does nothing while the shortcut exists.
    if (hotKey_) return;
    // Ctrl+N belongs to the drop window; it works in every window of the program.
    hotKey_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    hotKey_->setObjectName(QStringLiteral("myhotkey"));
    // Application context lets the shortcut fire in any window of the program, not just this one.
    hotKey_->setContext(Qt::ApplicationShortcut);
    if (drop_) connect(hotKey_, &QShortcut::activated, drop_.data(), &DropWindow::hotKeyPressed);
}

void MainWindow::unregisterHotKeys() {
    // Deleting the shortcut removes it; the reset pointer lets registerHotKey make it again.
    delete hotKey_;
    hotKey_ = nullptr;
}

void MainWindow::fileini() {
    // The catalog and the views let go of the book before the session closes it. Reader mode keeps
    // the present start settings.
    catalog_->clear();
    content_->closeBook();
    session_->closeBook();
    state_.entryModified = false;
    state_.catalogLoaded = false;
    applyBookFonts();
    if (!state_.readerMode) filestartini();
}

void MainWindow::filestartini() {
    start_ = newBookStartSettings(dtime::now());
}

void MainWindow::applyBookFonts() {
    applyCatalogLook(catalog_->catalogTree(), display_.catalogFontName, display_.catalogFontSize,
                     static_cast<std::uint32_t>(display_.catalogFontColor),
                     display_.listBackground);
}

bool MainWindow::loadlang(const std::filesystem::path& file) {
    const appearance::LanguageResult result = appearance::loadlang(file, messages_, captions_);
    // On failure, the messages, the captions and the foreign-language flag are left as they were.
    if (!result.loaded) return false;
    state_.foreignLanguage = true;
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(appearance::kForeignAppTitle));
    // The caption table is applied first and the file's own control entries second, so an entry in
    // the file wins when both name the same control.
    applyControlTexts(this, captions_.assignments());
    applyControlTexts(this, result.controls);
    return true;
}

void MainWindow::bringToFront() {
    // A minimized window is restored rather than just shown.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    try {
        // Each early return ignores the event, keeping the window and the program open: while an
        // upload needs it, when the catalog cannot be saved, or when the upload question answers
        // true.
        if (publishArea_->keepOpenForUpload()) {
            event->ignore();
            return;
        }
        flushEditorIntoEntry();
        // The question is asked once; entryModified is cleared whatever the answer.
        if (state_.entryModified) askSaveModifiedEntry();
        // A catalog that cannot be saved keeps the window open: the edits stay in memory and
        // the error was shown.
        if (!saveCatalog()) {
            event->ignore();
            return;
        }
        if (state_.changesNotUploaded == 1 && publishArea_->askUploadPendingChanges()) {
            event->ignore();
            return;
        }
    } catch (...) {
        // A failed question must not keep the program from ending.
    }
    // Every path ends here or in an earlier ignore. Even a close that passes stays ignored, and
    // the drop window's timer ends the program; with no drop window, nothing follows.
    event->ignore();
    if (drop_) drop_->startCloseTimer();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The catalog pane is shown explicitly, and the reader splash closes once the main window
    // appears.
    catalog_->show();
    readerArea_->closeSplash();
}

void MainWindow::saveBeforeEnd() {
    // Nobody answers questions now: the shown entry's edits and the catalog are stored as
    // they are.
    try {
        content_->flush();
        // Entry data is written only when the flushed editor reports a change.
        if (content_->isModified()) content_->savedata();
        autosave_->saveNow();
    } catch (...) {
        // The end goes on; what failed was reported.
    }
}

void MainWindow::answerShutdownQuery(QSessionManager& manager) {
    saveBeforeEnd();
    // Refuse only while changes wait for the upload: they would be lost otherwise.
    if (!state_.catalogLoaded || state_.changesNotUploaded != 1) return;
    // Without interaction the refusal cannot be shown, so the shutdown is allowed to proceed.
    if (!manager.allowsInteraction()) return;
    manager.cancel();
    notices_->mymessage(texts::refuseShutdown());
    // After the message, the session manager is released so it can go on with other clients.
    manager.release();
    if (drop_) drop_->show();
}

void MainWindow::deleteallfile() {
    removeRunFiles(folders_, state_);
}

void MainWindow::flushEditorIntoEntry() {
    content_->flush();
    // entryModified mirrors the content area after its editor text is flushed into the entry.
    state_.entryModified = content_->isModified();
}

void MainWindow::askSaveModifiedEntry() {
    content_->askSaveAtClose();
    state_.entryModified = false;
}

void MainWindow::initMenus() {
    // The run's mode is known now (reader mode, browse-only).
    textArea_->update();
    importArea_->update();
}

void MainWindow::linkclosewz() {
    // Web-page associations changed during the run come with the external viewers work.
}

void MainWindow::takeForwardedCommandLine(const CommandLine& commandLine) {
    // Nobody is logged in yet: the login window is what the user works with.
    if (LoginWindow* login = sessionArea_->loginPending() ? sessionArea_->loginWindow() : nullptr) {
        login->show();
        login->raise();
        login->activateWindow();
        return;
    }
    // With a login in force, only the window is brought to front; the forwarded command line is
    // not acted on.
    bringToFront();
    // Opening the linked book or going to the start entry comes with the online reading work;
    // the running copy keeps its own book.
    (void)commandLine;
}

} // namespace qk::ui
