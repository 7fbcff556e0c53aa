// The main window's reader mode and publishing: opening a linked online book (the "starting"
// splash, the parameter page, the login without window, the catalog, entries fetched on demand
// and paid for), and the upload panel that publishes the open book off the UI thread.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "catalog/catalog_file.h"
#include "online/curl_transport.h"
#include "shell/gbk.h"
#include "ui/app/gbk_text.h"
#include "ui/app/message_box.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_tree_view.h"
#include "ui/content/web_page_view.h"
#include "ui/login/background_task.h"
#include "ui/login/login_asker.h"
#include "ui/login/online_session.h"
#include "ui/login/password_store.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"
#include "ui/reader/reader_session.h"
#include "ui/reader/reader_texts.h"
#include "ui/reader/starting_splash.h"
#include "ui/upload/upload_panel_widget.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// Progress lines on the status bar go after this long.
constexpr int kProgressLineMs = 3000;

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A failed start or login ends the program: the texts of the server may be GBK or UTF-8 here,
// the core's own are UTF-8.
QString statusText(const Status& s) {
    return fromUtf8(s.message());
}

} // namespace

// --- Reader mode -----------------------------------------------------------------------------

bool MainWindow::openLinkedBook() {
    splash_ = new StartingSplash(this);
    splash_->show();
    QApplication::processEvents();

    online::ReaderOptions options;
    options.folders = folders_;
    options.fromBookSettings = true;
    ReaderSession::Hooks hooks;
    hooks.status = [this](const QString& text) { readerStatus(text); };
    hooks.notice = [this](const QString& text) { notices_->mymessage(text); };
    hooks.askPoints = [this](const QString& question) {
        return askQuestion(this, notices_->caption(), question,
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    reader_ = std::make_shared<ReaderSession>(std::move(options), std::move(hooks));

    // Answer "2": the reason is shown and the program ends.
    auto stop = [this](const Status& why) {
        closeStartingSplash();
        notices_->mymessage(statusText(why));
        reader_.reset();
        return true;
    };
    if (Status opened = reader_->open(state_.bookAddress); !opened) return stop(opened);

    online::OnlineBook& book = reader_->book();
    state_.bookId = book.state().bookId;
    state_.bookAddress = book.bookAddress();
    if (!book.caption().empty()) setWindowTitle(reader_->caption());

    // Working offline, or a book that logs its readers in without the login window: the login
    // happens here; otherwise the login window hands its login to takeReaderLogin().
    if (book.workingOffline() || book.options().loginWithoutWindow) {
        if (Status in = reader_->loginWithoutWindow(); !in) return stop(in);
        // The empty state of the start-up steps comes first; the catalog follows it.
        QTimer::singleShot(0, this, [this] { startReading(); });
    } else {
        QTimer::singleShot(0, this, [this] { showReaderLogin(); });
    }
    return false;
}

void MainWindow::showReaderLogin() {
    if (!reader_ || readerLogin_) return;
    closeStartingSplash();
    if (!readerAsker_) readerAsker_ = std::make_shared<BoxLoginAsker>(this, notices_->caption());
    if (!readerPasswords_)
        readerPasswords_ = std::shared_ptr<PasswordStore>(makeSystemPasswordStore(this));
    auto* window =
        new LoginWindow(readerLoginOptions(), readerAsker_.get(), readerPasswords_.get(), this);
    window->setWindowFlag(Qt::Window);
    readerLogin_ = window;
    connect(window, &LoginWindow::loggedIn, this, [this] {
        if (!readerLogin_) return;
        std::unique_ptr<OnlineSession> session = readerLogin_->takeSession();
        if (!session) return;
        readerLogin_->hide();
        readerLogin_->deleteLater();
        // The session logs out at the program's end (it goes with this window).
        readerSession_ = std::shared_ptr<OnlineSession>(std::move(session));
        reader_->setLogout([s = readerSession_] { s->logout(); });
        takeReaderLogin(readerSession_->login);
        bringToFront();
    });
    // Another copy reads this book: it stays, this one ends.
    connect(window, &LoginWindow::otherCopyRuns, this, [this](long) {
        QMetaObject::invokeMethod(this, &MainWindow::requestClose, Qt::QueuedConnection);
    });
    window->show();
}

LoginWindow::Options MainWindow::readerLoginOptions() const {
    LoginWindow::Options o;
    o.mode = online::LoginMode::reader;
    o.folders = folders_;
    if (!reader_) return o;
    const online::OnlineBook& book = reader_->book();
    o.bookAddress = book.bookAddress();
    o.ownerUserId = book.state().userId;
    o.bookId = book.state().bookId;
    o.bookName = fromGbk(book.bookName().empty() ? book.caption() : book.bookName());
    o.bookVersion = fromGbk(book.bookVersion());
    o.presetUser = book.presetUser();
    o.presetPassword = book.presetPassword();
    o.contactText = fromGbk(book.contactText());
    return o;
}

bool MainWindow::takeReaderLogin(const online::LoginResult& login) {
    if (!reader_) return false;
    reader_->takeLogin(login);
    return startReading();
}

void MainWindow::readerStatus(const QString& text) {
    // The points line has its own panel.
    if (text.startsWith(readertexts::pointsPanel(0).chopped(1))) {
        if (auto* points = statusBar()->findChild<QLabel*>(QStringLiteral("StatusBar1Points")))
            points->setText(text);
        return;
    }
    if (splash_ && splash_->isVisible())
        splash_->setText(text);
    else
        statusBar()->showMessage(text, kProgressLineMs);
}

void MainWindow::closeStartingSplash() {
    if (!splash_) return;
    splash_->close();
    splash_->deleteLater();
    splash_ = nullptr;
}

bool MainWindow::startReading() {
    if (!reader_) return false;
    CatalogCommands* commands = catalog_->commands();
    // The tree is about to be loaded again: nothing may look at it meanwhile.
    commands->setBook(nullptr);
    content_->closeBook();

    const Status loaded = reader_->loadCatalog();
    if (!loaded) notices_->mymessage(statusText(loaded));

    online::OnlineBook& book = reader_->book();
    ContentBook cb;
    cb.book = &book.book();
    cb.folders.working = book.workingFolder();
    cb.folders.tempData = folders_.tempData;
    cb.folders.bookIdGbk = book.state().bookId;
    cb.folders.readerMode = true;
    cb.folders.keys = book.book().keys;
    cb.folders.fetchDataFile = [this](int index, fs::path& dataFile) {
        if (!reader_) return Status::error("no online book");
        Status st = reader_->fetchDataFile(index, dataFile);
        if (auto* points = statusBar()->findChild<QLabel*>(QStringLiteral("StatusBar1Points")))
            points->setText(readertexts::pointsPanel(reader_->book().points()));
        return st;
    };
    cb.programTemp = folders_.temp;
    cb.rights = reader_->sessionRights();
    cb.display.offlineReading = book.workingOffline();
    cb.display.pageTemplate.templatePath = book.templatePage();
    content_->openBook(cb);
    // Pages of a book read from a server see no local file outside its scratch folder.
    if (WebPageView* page = content_->pageView()) page->confineLocalFiles(book.contentFolder());

    commands->setRights(reader_->sessionRights());
    commands->setBook(&book.book());
    state_.readerMode = true;
    state_.catalogLoaded = !book.book().tree.empty();
    state_.catalogChanged = false;

    // No author tools in reader mode.
    if (QToolBar* tools = commands->toolBar()) tools->hide();
    if (QMenu* menu = commands->menu()) menu->menuAction()->setVisible(false);
    for (const char* name : {"OpenBookFolder", "UploadAll"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setVisible(false);

    if (!book.caption().empty() || book.workingOffline()) setWindowTitle(reader_->caption());
    auto* points = statusBar()->findChild<QLabel*>(QStringLiteral("StatusBar1Points"));
    if (!points) {
        points = new QLabel(statusBar());
        points->setObjectName(QStringLiteral("StatusBar1Points"));
        points->setTextFormat(Qt::PlainText);
        statusBar()->addPermanentWidget(points);
    }
    points->setText(readertexts::pointsPanel(book.points()));
    initReaderMenus();

    if (!readerWired_) {
        readerWired_ = true;
        // The catalog's own handler serves an author's book; an online book is shown here.
        connect(commands, &CatalogCommands::currentEntryChanged, this,
                [this, commands](int old, int now) {
                    if (book_ || !reader_ || now < 0) return;
                    state_.currentEntry = now;
                    if (content_->treeChange(now) == ContentArea::SwitchResult::Stayed) {
                        commands->selectEntry(old);
                        state_.currentEntry = old;
                    }
                });
    }

    int first = book.book().tree.empty() ? -1 : 0;
    if (first == 0 && state_.commandLine.hasStartEntry) {
        // Started for a particular entry: the first one with that id.
        const std::string& wanted = state_.commandLine.startEntry;
        for (std::size_t i = 0; i < book.book().tree.size(); ++i)
            if (book.book().tree.nodeAt(i)->record().entryId() == wanted) {
                first = static_cast<int>(i);
                break;
            }
    }
    if (first >= 0) showReaderEntry(first);
    // The loading lines are done with.
    statusBar()->clearMessage();
    emit readerCatalogShown();
    return loaded.ok();
}

void MainWindow::showReaderEntry(int index) {
    CatalogCommands* commands = catalog_->commands();
    commands->selectEntry(index);
    state_.currentEntry = index;
    content_->treeChange(index);
}

void MainWindow::initReaderMenus() {
    if (!reader_) return;
    QMenu* menu = menuNamed(QStringLiteral("ReaderMenu"), readertexts::readerMenu());
    auto action = [this, menu](const char* name, const QString& text) {
        auto* a = menu->findChild<QAction*>(QString::fromLatin1(name));
        if (a) return std::pair{a, false};
        a = new QAction(text, menu);
        a->setObjectName(QString::fromLatin1(name));
        menu->addAction(a);
        return std::pair{a, true};
    };
    if (auto [all, made] = action("N48", readertexts::downloadAll()); made)
        connect(all, &QAction::triggered, this, &MainWindow::N48Click);
    if (auto [force, made] = action("N82", readertexts::forceCatalog()); made)
        connect(force, &QAction::triggered, this, [this] {
            if (!reader_ || askQuestion(this, readertexts::questionCaption(),
                                        readertexts::forceCatalogQuestion(),
                                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return;
            catalog_->commands()->setBook(nullptr);
            content_->closeBook();
            if (Status st = reader_->book().forceCatalogDownload(); !st) notices_->mymessage(statusText(st));
            startReading();
        });
    if (auto [backup, made] = action("N148", readertexts::backupCatalog()); made)
        connect(backup, &QAction::triggered, this, [this] {
            if (!reader_ || askQuestion(this, readertexts::questionCaption(),
                                        readertexts::backupCatalogQuestion(),
                                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return;
            catalog_->commands()->setBook(nullptr);
            content_->closeBook();
            if (Status st = reader_->book().downloadBackupCatalog(); !st) notices_->mymessage(statusText(st));
            startReading();
        });
    // "下载更新数据" only where the book allows offline reading and the server is there.
    if (auto* all = menu->findChild<QAction*>(QStringLiteral("N48")))
        all->setVisible(reader_->offlineMenuShown());
}

void MainWindow::N48Click() {
    if (!reader_ || !reader_->offlineMenuShown()) return;
    online::OnlineBook& book = reader_->book();
    if (book.book().tree.empty()) return;
    splitter_->setEnabled(false);
    const std::size_t done = book.downlinedata(0, book.book().tree.size() - 1);
    splitter_->setEnabled(true);
    statusBar()->showMessage(readertexts::downloadAhead() +
                             QString::number(book.book().tree.size()) + QStringLiteral("--") +
                             QString::number(done));
}

// --- Publishing ------------------------------------------------------------------------------

void MainWindow::wireReader() {
    initPublishMenu();
}

void MainWindow::setPublishServer(online::ServerState state,
                                  std::unique_ptr<online::FtpConnection> ftp) {
    if (publishing_) return; // the running upload keeps its connection
    publishState_ = std::make_unique<online::ServerState>(std::move(state));
    publishFtp_ = std::move(ftp);
    initPublishMenu();
}

void MainWindow::initPublishMenu() {
    if (!uploadPanel_) {
        uploadPanel_ = new UploadPanelWidget(this);
        connect(uploadPanel_, &UploadPanelWidget::noticeRaised, this,
                [this](const QString& text) { notices_->mymessage(text); });
    }
    QMenu* file = menuNamed(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"));
    if (file->findChild<QAction*>(QStringLiteral("UploadAll"))) return;
    auto* upload = new QAction(readertexts::uploadAll(), file);
    upload->setObjectName(QStringLiteral("UploadAll"));
    connect(upload, &QAction::triggered, this, [this] { upalldataClick(); });
    file->addAction(upload);
}

bool MainWindow::upalldataClick() {
    if (publishing_) return false;
    // The author's login names the server: publishing gets a connection of its own to it.
    if (!publishFtp_) {
        const OnlineSession* s = onlineSession();
        if (s && s->mode == online::LoginMode::author && s->work && !s->state.paths.empty()) {
            auto ftp = online::makeCurlFtpConnection();
            ftp->setSettings(s->work->settings());
            setPublishServer(s->state, std::move(ftp));
        }
    }
    if (!book_ || !publishFtp_ || !publishState_) {
        notices_->mymessage(readertexts::noServer());
        return false;
    }
    // "保存并上传数据": the shown entry and the catalog are saved first.
    flushEditorIntoEntry();
    if (content_->isModified() && !content_->savedata()) return false;
    if (!saveCatalog()) return false;

    online::PublishBook pb;
    pb.book = book_.get();
    pb.working = bookLocation_.workingFolder;
    pb.backup = bookLocation_.backupFolder;
    pb.settingsFolder = bookLocation_.workingFolder;
    pb.tempData = folders_.tempData;
    pb.home = folders_.home;
    pb.params.userid = publishState_->userId;
    pb.params.bookid = publishState_->bookId;
    pb.params.bookname = state_.bookId;
    // The catalog goes up at every publish: readers compare their copy by its time stamp.
    book_->notUploaded = true;

    publishing_ = true;
    splitter_->setEnabled(false);
    uploadPanel_->clearHistory();
    uploadPanel_->panel().clearCancel();
    online::UploadPanel* panel = &uploadPanel_->panel();
    online::FtpConnection* ftp = publishFtp_.get();
    online::ServerState* state = publishState_.get();
    // The worker owns its copy of the book description; the book itself is left alone by the
    // UI while the work area is disabled.
    runInBackground<online::PublishReport>(
        this,
        [ftp, state, panel, pb]() mutable {
            online::Publisher publisher(*ftp, *state, pb, *panel);
            online::PublishReport r = publisher.upalldata();
            if (r.status && !panel->cancelled()) publisher.uploadTemplate();
            return r;
        },
        [this](online::PublishReport& r) { finishPublish(r); });
    return true;
}

void MainWindow::finishPublish(online::PublishReport& report) {
    publishing_ = false;
    publishReport_ = report;
    uploadPanel_->hide();
    splitter_->setEnabled(true);
    if (book_) {
        state_.catalogChanged = book_->catalogChanged;
        state_.changesNotUploaded = book_->notUploaded ? 1 : 0;
        // The uploaded flags changed in the catalog.
        saveCatalog();
    }
    if (!report.status && !report.spaceRefused) notices_->mymessage(statusText(report.status));
    emit publishFinished();
}

bool MainWindow::keepOpenForUpload() {
    if (publishing_) return true;
    if (book_ && publishFtp_ && book_->notUploaded) state_.changesNotUploaded = 1;
    return false;
}

bool MainWindow::askUploadPendingChanges() {
    const auto answer = askQuestion(this, notices_->caption(), readertexts::uploadPending(),
                                    QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        upalldataClick();
        return true;
    }
    state_.changesNotUploaded = 0;
    if (book_) book_->notUploaded = false;
    saveCatalog();
    return false;
}

} // namespace qk::ui
