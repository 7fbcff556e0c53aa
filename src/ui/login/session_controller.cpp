#include "ui/login/session_controller.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include "catalog/book_folder.h"
#include "online/help_book.h"
#include "online/login_support.h"
#include "online/rights.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "ui/app/gbk_text.h"
#include "ui/app/message_box.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/login/login_asker.h"
#include "ui/login/login_texts.h"
#include "ui/login/login_window.h"
#include "ui/login/online_session.h"
#include "ui/login/password_store.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/main/status_panels.h"
#include "ui/server/server_panel.h"

namespace qk::ui {

namespace {

// The logout must not hold up the program's end when the server does not answer.
constexpr int kLogoutConnectMs = 2000;
constexpr int kLogoutTotalMs = 3000;
// Ending the program while a login runs: its worker uses the login window's clients, so it is
// waited for. It may finish first (a server session it opened is then closed again); only one
// that takes too long is cut off.
constexpr int kEndPollMs = 50;
constexpr int kLoginSettleMs = 4000;
constexpr int kLoginStopMs = 3000;
constexpr const char* kEndingProperty = "qkProgramEnding";

// Boxes of the login and the server panel go over whichever of them is in front, so that the
// always-on-top login window never hides them.
// Once the program is ending, a login that ends late asks nothing (No to every question).
class FrontWindowAsker : public LoginAsker {
public:
    FrontWindowAsker(std::function<QWidget*()> front, std::function<bool()> quiet, QString caption)
        : front_(std::move(front)), quiet_(std::move(quiet)), caption_(std::move(caption)) {}
    void inform(const QString& text) override {
        if (!quiet_()) showMessageBox(front_(), caption_, text);
    }
    bool askYesNo(const QString& text) override {
        if (quiet_()) return false;
        return askQuestion(front_(), caption_, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }

private:
    std::function<QWidget*()> front_;
    std::function<bool()> quiet_;
    QString caption_;
};

// Watches one event type of a window and runs `handler`; with `swallow` the event goes no
// further (a close turned into the window's own close command).
class EventWatcher : public QObject {
public:
    EventWatcher(QObject* watched, QEvent::Type type, bool swallow, std::function<void()> handler)
        : QObject(watched), type_(type), swallow_(swallow), handler_(std::move(handler)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != type_) return false;
        try {
            handler_();
        } catch (...) {
        }
        if (!swallow_) return false;
        event->ignore();
        return true;
    }

private:
    QEvent::Type type_;
    bool swallow_;
    std::function<void()> handler_;
};

// Runs the event loop (no user input) while `busy` holds, at most `ms`.
void waitWhile(const std::function<bool()>& busy, int ms) {
    QDeadlineTimer deadline(ms);
    while (busy() && !deadline.hasExpired()) {
        QEventLoop pause;
        QTimer::singleShot(kEndPollMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void settleLogin(QPointer<LoginWindow> login) {
    login->setProperty(kEndingProperty, true);
    auto running = [&login] { return login && login->busy(); };
    waitWhile(running, kLoginSettleMs);
    if (!running()) return;
    login->cancelLogin();
    waitWhile(running, kLoginStopMs);
}

} // namespace

SessionController::SessionController(WindowParts parts, Hooks hooks)
    : QObject(parts.window), parts_(std::move(parts)), hooks_(std::move(hooks)) {}

SessionController::~SessionController() = default;

std::shared_ptr<LoginAsker> SessionController::frontAsker() {
    if (!loginAsker_)
        loginAsker_ = std::make_shared<FrontWindowAsker>(
            [this]() -> QWidget* {
                if (serverPanel_ && serverPanel_->isVisible()) return serverPanel_.get();
                if (login_ && login_->isVisible()) return login_;
                return parts_.window;
            },
            [this] { return login_ && login_->property(kEndingProperty).toBool(); },
            parts_.notices->caption());
    return loginAsker_;
}

// An author's book lives in the home folder under the user and the book id; it opens when it
// already has a catalog and no book is open (a new book starts empty).
void SessionController::openAuthorBook() {
    if (!session_ || parts_.state->catalogLoaded || session_->state.bookId.empty()) return;
    const BookFoldersResult made = createdatapath(*parts_.folders, session_->state.bookId,
                                                  session_->state.userId, BookPurpose::Local, true);
    if (!made.status) return;
    if (catalog::BookFolder(made.folders.working).hasCatalog())
        hooks_.openBook(made.folders.working);
    else if (hooks_.newBookFolder)
        hooks_.newBookFolder(made.folders.working); // the first entry starts it
}

bool SessionController::loginPending() const {
    return login_ && !session_;
}

void SessionController::showLoginWindow() {
    // A reader logs in when the online book opens; local work has no login.
    if (!loginAtStart_ || parts_.state->readerMode || session_ || login_) return;
    if (!passwords_) passwords_ = makeSystemPasswordStore(parts_.window);

    LoginWindow::Options options;
    options.mode = online::LoginMode::author;
    options.folders = *parts_.folders;
    auto* window =
        new LoginWindow(std::move(options), frontAsker().get(), passwords_.get(), parts_.window);
    login_ = window;
    connect(window, &LoginWindow::loggedIn, this, &SessionController::show1form);
    // Another live copy works for this user: it stays, this one ends.
    connect(window, &LoginWindow::otherCopyRuns, this, [this](long) { endProgramFromLogin(); });
    connect(window, &LoginWindow::helpRequested, this, &SessionController::openHelpBook);
    // Closing the login window ends the program.
    new EventWatcher(window, QEvent::Close, false, [this] {
        if (loginPending())
            QMetaObject::invokeMethod(this, &SessionController::endProgramFromLogin,
                                      Qt::QueuedConnection);
    });
    window->show();
}

void SessionController::endProgramFromLogin() {
    if (login_) {
        login_->hide();
        settleLogin(login_);
    }
    hooks_.requestClose();
}

void SessionController::show1form() {
    if (!login_) return;
    std::unique_ptr<OnlineSession> session = login_->takeSession();
    if (!session) return;
    adoptSession(std::shared_ptr<OnlineSession>(std::move(session)));
    // The login went through while the program was being ended: only the logout remains.
    if (login_->property(kEndingProperty).toBool()) return;
    hooks_.bringToFront();
    if (session_->needServerConfig) showServerPanel(true);
    emit loggedIn();
}

void SessionController::adoptSession(std::shared_ptr<OnlineSession> session) {
    if (!session) return;
    // The panel works on the session it was made for.
    if (serverPanel_) {
        serverPanel_->hide();
        serverPanel_.reset();
    }
    session_ = std::move(session);
    const OnlineSession& s = *session_;
    MainState& state = *parts_.state;
    const bool reader = s.mode == online::LoginMode::reader;
    state.userName = s.state.userId;
    if (!reader && !state.catalogLoaded && !s.state.bookId.empty()) state.bookId = s.state.bookId;
    parts_.catalog->commands()->setRights(rightsInForce());

    // Status bar: panel 0 the display name, 1 the expiry, 2 (reader) the points.
    parts_.status->setUser(logintexts::userPanel(s.rights()));
    parts_.status->setExpiry(logintexts::expiryPanel(s.rights()));
    if (reader)
        parts_.status->setPoints(logintexts::pointsPanel(s.rights()));
    else
        parts_.status->clearPoints();
    initServerMenu();

    if (!reader) {
        // The account's own names: the program's display name and the drop window's caption.
        const online::AuthorAccount& account = s.login.account;
        if (!account.softname.empty() && !state.catalogLoaded)
            parts_.window->setWindowTitle(fromGbk(account.softname) + QStringLiteral(" 2.4.3"));
        if (!account.form7show.empty() && hooks_.setDropCaption)
            hooks_.setDropCaption(fromGbk(account.form7show));
        openAuthorBook();
    }
}

void SessionController::takeFetchedSettings(const QString& bookStart, const QString& bookSettings) {
    fetchedStart_ = bookStart.toStdString();
    fetchedSettings_ = bookSettings.toStdString();
}

void SessionController::serverChanged() {
    if (!session_ || session_->mode != online::LoginMode::author || session_->state.bookId.empty())
        return;
    parts_.state->bookId = session_->state.bookId;
    const BookFoldersResult made = createdatapath(*parts_.folders, session_->state.bookId,
                                                  session_->state.userId, BookPurpose::Local, true);
    if (!made.status) return;
    const std::filesystem::path folder = made.folders.working;
    // The adopted book's settings records go where the book opens them.
    std::error_code ec;
    const std::filesystem::path upset = folder / "db" / "upset";
    for (const auto& [from, name] :
         {std::pair{fetchedStart_, "bookstart1"}, std::pair{fetchedSettings_, "booksoftinis"}}) {
        if (from.empty() || !std::filesystem::is_regular_file(from, ec)) continue;
        std::filesystem::create_directories(upset, ec);
        if (!std::filesystem::equivalent(from, upset / name, ec))
            std::filesystem::copy_file(from, upset / name,
                                       std::filesystem::copy_options::overwrite_existing, ec);
    }
    fetchedStart_.clear();
    fetchedSettings_.clear();
    if (hooks_.reloadFromServer) hooks_.reloadFromServer(folder, session_->state);
}

pack::Keys SessionController::bookKeys() const {
    if (!session_ || session_->mode != online::LoginMode::author) return pack::kDefaultBookKeys;
    return session_->state.keys;
}

catalog::SessionRights SessionController::rightsInForce() const {
    if (!session_) return catalog::SessionRights::localAuthor();
    return online::sessionRights(session_->rights(), session_->mode);
}

void SessionController::initServerMenu() {
    QMenu* menu = parts_.menu(QStringLiteral("ServerMenu"), QStringLiteral("服务器(&W)"));
    if (!serverSettingsAction_) {
        serverSettingsAction_ = menu->addAction(QStringLiteral("服务器设置"));
        serverSettingsAction_->setObjectName(QStringLiteral("N38"));
        connect(serverSettingsAction_, &QAction::triggered, this,
                [this] { showServerPanel(false); });
    }
    // Only an author with an own server ("useset" 1) configures it here.
    serverSettingsAction_->setVisible(session_ && session_->mode == online::LoginMode::author &&
                                      session_->setup.showServerMenu);
    bool anyShown = false;
    for (QAction* a : menu->actions())
        anyShown = anyShown || a->isVisible();
    menu->menuAction()->setVisible(anyShown);
}

void SessionController::showServerPanel(bool required) {
    if (!session_) return;
    QWidget* work = parts_.workArea;
    if (!serverPanel_) {
        // A window of its own; it goes before the session it works on (member order).
        serverPanel_ = std::make_shared<ServerPanel>(*session_, frontAsker().get(), nullptr);
        ServerPanel* panel = serverPanel_.get();
        panel->setAttribute(Qt::WA_QuitOnClose, false);
        panel->setWindowModality(Qt::NonModal);
        // A configuration in force may name another book: its local folders are made ready.
        connect(panel, &ServerPanel::confirmed, this, [this, work] {
            work->setEnabled(true);
            if (!session_ || parts_.state->catalogLoaded) return;
            parts_.state->bookId = session_->state.bookId;
            openAuthorBook();
        });
        connect(panel, &ServerPanel::bookSettingsFetched, this,
                &SessionController::takeFetchedSettings);
        connect(panel, &ServerPanel::serverChanged, this, &SessionController::serverChanged);
        connect(panel, &ServerPanel::closeProgramRequested, this,
                [this] { QTimer::singleShot(0, this, [this] { hooks_.requestClose(); }); });
        // The window's own close button is "关闭".
        new EventWatcher(panel, QEvent::Close, true, [panel] { panel->Button47Click(); });
        // Hidden with nothing required any more (confirmed, imported, or a test page that was
        // not answered): the work area takes input again.
        new EventWatcher(panel, QEvent::Hide, false, [panel, work] {
            if (!panel->required()) work->setEnabled(true);
        });
    }
    // While a configuration is required the panel stays as it is: only brought forward.
    if (!required && serverPanel_->isVisible() && serverPanel_->required()) {
        serverPanel_->raise();
        serverPanel_->activateWindow();
        return;
    }
    if (required) work->setEnabled(false);
    serverPanel_->N38Click(required);
}

void SessionController::logoutAtEnd() {
    // The program ends under a running login (a termination signal): a login that goes through
    // meanwhile is logged out below.
    if (login_) settleLogin(login_);
    if (!session_ || !session_->http) return;
    if (serverPanel_) {
        // A confirming procedure still running uses the session's clients: it is stopped first.
        serverPanel_->hide();
        if (serverPanel_->busy()) {
            session_->http->control().cancel();
            if (session_->work) session_->work->control().cancel();
            const std::shared_ptr<ServerPanel> panel = serverPanel_;
            waitWhile([&panel] { return panel->busy(); }, kLoginStopMs);
        }
    }
    session_->http->control().clearCancel();
    session_->http->setTimeoutMs(kLogoutConnectMs, kLogoutTotalMs);
    session_->logout();
}

void SessionController::openHelpBook() {
    // The help book is read in the browser: a second copy of the program would hand its command
    // line back to this one, which has nobody logged in yet.
    const std::string address = online::helpBookAddress(parts_.folders->home);
    if (address.empty()) return;
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address));
    if (openUrl_)
        openUrl_(url);
    else
        QDesktopServices::openUrl(url);
}

} // namespace qk::ui
