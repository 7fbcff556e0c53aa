#include "ui/reader/reader_controller.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include "bookexe/program_file.h"
#include "ui/app/gbk_text.h"
#include "ui/app/message_box.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/content_area.h"
#include "ui/content/web_page_view.h"
#include "ui/login/login_asker.h"
#include "ui/login/online_session.h"
#include "ui/login/password_store.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/main/status_panels.h"
#include "ui/reader/reader_session.h"
#include "ui/reader/reader_texts.h"
#include "ui/reader/starting_splash.h"
#include "ui/session/book_session.h"
#include "ui/session/book_settings_applier.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// Progress lines on the status bar go after this long.
constexpr int kProgressLineMs = 3000;

// The core's texts are UTF-8 here; the server's may be GBK or UTF-8.
QString statusText(const Status& s) {
    return QString::fromStdString(s.message());
}

} // namespace

ReaderController::ReaderController(WindowParts parts, Hooks hooks)
    : QObject(parts.window), parts_(std::move(parts)), hooks_(std::move(hooks)) {}

ReaderController::~ReaderController() = default;

ReaderSession* ReaderController::readerSession() const {
    return reader_.get();
}

bool ReaderController::openLinkedBook() {
    splash_ = new StartingSplash(parts_.window);
    splash_->show();
    QApplication::processEvents();

    online::ReaderOptions options;
    options.folders = *parts_.folders;
    options.fromBookSettings = true;
    ReaderSession::Hooks hooks;
    hooks.status = [this](const QString& text) { status(text); };
    hooks.notice = [this](const QString& text) { parts_.notices->mymessage(text); };
    hooks.askPoints = [this](const QString& question) {
        return askQuestion(parts_.window, parts_.notices->caption(), question,
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    reader_ = std::make_shared<ReaderSession>(std::move(options), std::move(hooks));
    bookexe::ProgramInfo carried;
    if (!parts_.folders->programFile.empty() &&
        bookexe::readProgramInfo(parts_.folders->programFile, carried) && carried.hasBook) {
        carriedName_ = carried.fields.bookName;
        carriedVersion_ = carried.fields.version;
    }

    // Answer "2": the reason is shown and the program ends.
    auto stop = [this](const Status& why) {
        closeSplash();
        parts_.notices->mymessage(statusText(why));
        reader_.reset();
        return true;
    };
    MainState& state = *parts_.state;
    if (Status opened = reader_->open(state.bookAddress); !opened) return stop(opened);

    online::OnlineBook& book = reader_->book();
    state.bookId = book.state().bookId;
    state.bookAddress = book.bookAddress();
    showCaption();
    // A reader never sees the author's tools, not even before the login.
    hooks_.hideAuthorTools();

    // Working offline, or a book that logs its readers in without the login window: the login
    // happens here; otherwise the login window hands its login to takeLogin().
    if (book.workingOffline() || book.options().loginWithoutWindow) {
        if (Status in = reader_->loginWithoutWindow(); !in) return stop(in);
        // The empty state of the start-up steps comes first; the catalog follows it.
        QTimer::singleShot(0, this, [this] { startReading(); });
    } else {
        QTimer::singleShot(0, this, [this] { showLoginWindow(); });
    }
    return false;
}

void ReaderController::showLoginWindow() {
    if (!reader_ || login_) return;
    closeSplash();
    if (!asker_) asker_ = std::make_shared<BoxLoginAsker>(parts_.window, parts_.notices->caption());
    if (!passwords_) passwords_ = std::shared_ptr<PasswordStore>(makeSystemPasswordStore(this));
    auto* window = new LoginWindow(loginOptions(), asker_.get(), passwords_.get(), parts_.window);
    window->setWindowFlag(Qt::Window);
    login_ = window;
    connect(window, &LoginWindow::loggedIn, this, [this] {
        if (!login_) return;
        std::unique_ptr<OnlineSession> session = login_->takeSession();
        if (!session) return;
        login_->hide();
        login_->deleteLater();
        // The session logs out at the program's end (it goes with this controller).
        loginSession_ = std::shared_ptr<OnlineSession>(std::move(session));
        reader_->setLogout([s = loginSession_] { s->logout(); });
        takeLogin(loginSession_->login);
        hooks_.bringToFront();
    });
    // Another copy reads this book: it stays, this one ends.
    connect(window, &LoginWindow::otherCopyRuns, this,
            [this](long) { QTimer::singleShot(0, this, [this] { hooks_.requestClose(); }); });
    window->show();
}

LoginWindow::Options ReaderController::loginOptions() const {
    LoginWindow::Options o;
    o.mode = online::LoginMode::reader;
    o.folders = *parts_.folders;
    if (!reader_) return o;
    const online::OnlineBook& book = reader_->book();
    o.bookAddress = book.bookAddress();
    o.ownerUserId = book.state().userId;
    o.bookId = book.state().bookId;
    o.bookName = fromGbk(book.bookName().empty() ? book.caption() : book.bookName());
    o.bookVersion = fromGbk(book.bookVersion());
    // A book program greets its reader with the name and version it carries.
    if (!carriedName_.empty()) o.bookName = fromGbk(carriedName_);
    if (!carriedVersion_.empty()) o.bookVersion = fromGbk(carriedVersion_);
    o.presetUser = book.presetUser();
    o.presetPassword = book.presetPassword();
    o.contactText = fromGbk(book.contactText());
    return o;
}

bool ReaderController::takeLogin(const online::LoginResult& login) {
    if (!reader_) return false;
    reader_->takeLogin(login);
    return startReading();
}

void ReaderController::status(const QString& text) {
    // The points line has its own panel.
    if (text.startsWith(readertexts::pointsPanel(0).chopped(1))) {
        parts_.status->setPoints(text);
        return;
    }
    if (splash_ && splash_->isVisible())
        splash_->setText(text);
    else
        parts_.status->showLine(text, kProgressLineMs);
}

void ReaderController::showCaption() {
    if (!reader_) return;
    // A book program's caption (slot 3) gives way only to a title set for the book.
    const QString caption = reader_->caption(carriedName_);
    if (!caption.isEmpty()) parts_.window->setWindowTitle(caption);
}

void ReaderController::closeSplash() {
    if (!splash_) return;
    splash_->close();
    splash_->deleteLater();
    splash_ = nullptr;
}

bool ReaderController::startReading() {
    if (!reader_) return false;
    CatalogCommands* commands = parts_.catalog->commands();
    ContentArea* content = parts_.content;
    BookSession* session = parts_.session;
    // The tree is about to be loaded again: nothing may look at it meanwhile.
    commands->setBook(nullptr);
    content->closeBook();
    session->closeBook();

    const Status loaded = reader_->loadCatalog();
    if (!loaded) parts_.notices->mymessage(statusText(loaded));

    session->openOnline(reader_);
    online::OnlineBook& book = reader_->book();
    ContentBook cb;
    cb.book = &book.book();
    cb.folders.working = book.workingFolder();
    cb.folders.tempData = parts_.folders->tempData;
    cb.folders.bookIdGbk = book.state().bookId;
    cb.folders.readerMode = true;
    cb.folders.keys = book.book().keys;
    cb.folders.fetchDataFile = [this](int index, fs::path& dataFile) {
        if (!reader_) return Status::error("no online book");
        Status st = reader_->fetchDataFile(index, dataFile);
        parts_.status->setPoints(readertexts::pointsPanel(reader_->book().points()));
        return st;
    };
    cb.programTemp = parts_.folders->temp;
    cb.rights = reader_->sessionRights();
    cb.display.offlineReading = book.workingOffline();
    cb.display.pageTemplate.templatePath = book.templatePage();
    // The downloaded settings package and records.
    const view::BookOptions options =
        view::readerBookOptions(book.settingsTemp(), book.cacheFolder() / "booksoftinis",
                                book.settingsTemp() / "upset" / "bookstart1", book.templatePage());
    fillContentBook(cb, options);
    content->openBook(cb);
    // Pages of a book read from a server see no local file outside its scratch folder.
    if (WebPageView* page = content->pageView()) page->confineLocalFiles(book.contentFolder());

    commands->setRights(reader_->sessionRights());
    commands->setBook(&book.book());
    MainState& state = *parts_.state;
    state.readerMode = true;
    state.catalogLoaded = !book.book().tree.empty();

    hooks_.hideAuthorTools();
    showCaption();
    if (parts_.bookSettings) parts_.bookSettings->apply(options);
    parts_.status->setPoints(readertexts::pointsPanel(book.points()));
    initMenus();

    int first = book.book().tree.empty() ? -1 : 0;
    if (first == 0 && state.commandLine.hasStartEntry) {
        // Started for a particular entry: the first one with that id.
        const std::string& wanted = state.commandLine.startEntry;
        for (std::size_t i = 0; i < book.book().tree.size(); ++i)
            if (book.book().tree.nodeAt(i)->record().entryId() == wanted) {
                first = static_cast<int>(i);
                break;
            }
    }
    if (first >= 0) content->treeChange(first);
    // The loading lines are done with.
    parts_.status->clearLine();
    emit catalogShown();
    return loaded.ok();
}

void ReaderController::reloadCatalog(bool backup) {
    const QString question =
        backup ? readertexts::backupCatalogQuestion() : readertexts::forceCatalogQuestion();
    if (!reader_ || askQuestion(parts_.window, readertexts::questionCaption(), question,
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    parts_.catalog->commands()->setBook(nullptr);
    parts_.content->closeBook();
    parts_.session->closeBook();
    online::OnlineBook& book = reader_->book();
    if (Status st = backup ? book.downloadBackupCatalog() : book.forceCatalogDownload(); !st)
        parts_.notices->mymessage(statusText(st));
    startReading();
}

void ReaderController::initMenus() {
    if (!reader_) return;
    QMenu* menu = parts_.menu(QStringLiteral("ReaderMenu"), readertexts::readerMenu());
    if (menu->actions().isEmpty()) {
        auto add = [this, menu](const char* name, const QString& text, auto slot) {
            auto* a = new QAction(text, menu);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, slot);
            menu->addAction(a);
            return a;
        };
        add("N48", readertexts::downloadAll(), [this] { downloadAhead(); });
        add("N82", readertexts::forceCatalog(), [this] { reloadCatalog(false); });
        add("N148", readertexts::backupCatalog(), [this] { reloadCatalog(true); });
    }
    // "下载更新数据" only where the book allows offline reading and the server is there.
    menu->actions().value(0)->setVisible(reader_->offlineMenuShown());
}

void ReaderController::downloadAhead() {
    if (!reader_ || !reader_->offlineMenuShown()) return;
    online::OnlineBook& book = reader_->book();
    if (book.book().tree.empty()) return;
    parts_.workArea->setEnabled(false);
    const std::size_t done = book.downlinedata(0, book.book().tree.size() - 1);
    parts_.workArea->setEnabled(true);
    parts_.status->showLine(readertexts::downloadAhead() +
                            QString::number(book.book().tree.size()) + QStringLiteral("--") +
                            QString::number(done));
}

} // namespace qk::ui
