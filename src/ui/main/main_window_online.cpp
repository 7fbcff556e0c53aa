// The main window's side of the server: the login at start-up, the server settings panel, the
// session and rights in force, and the logout at the end.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "catalog/book_folder.h"
#include "online/login_support.h"
#include "online/rights.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "ui/app/gbk_text.h"
#include "ui/app/message_box.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/drop/drop_window.h"
#include "ui/login/login_asker.h"
#include "ui/login/login_texts.h"
#include "ui/login/login_window.h"
#include "ui/login/online_session.h"
#include "ui/login/password_store.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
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

// The help book: "inifile.ini" [service] "helpbook"; by default the "help/" folder beside the
// account service on the same host.
std::string helpBookAddress(const std::filesystem::path& home) {
    std::string address =
        gbk::trim(IniFile::load(home / "inifile.ini").value("service", "helpbook", ""));
    if (!address.empty()) return address;
    std::string service = online::serviceAddress(home); // ends with "/"
    service.pop_back();
    const std::size_t slash = service.rfind('/');
    if (slash == std::string::npos || slash < service.find("//") + 2) return service + "/help/";
    return service.substr(0, slash + 1) + "help/";
}

std::shared_ptr<LoginAsker> makeFrontAsker(MainWindow* w) {
    return std::make_shared<FrontWindowAsker>(
        [w]() -> QWidget* {
            if (w->serverPanel() && w->serverPanel()->isVisible()) return w->serverPanel();
            if (w->loginWindow() && w->loginWindow()->isVisible()) return w->loginWindow();
            return w;
        },
        [w] { return w->loginWindow() && w->loginWindow()->property(kEndingProperty).toBool(); },
        w->notices().caption());
}

// An author's book lives in the home folder under the user and the book id; it opens when it
// already has a catalog and no book is open (a new book starts empty).
void openAuthorBook(MainWindow& w, const OnlineSession& s) {
    if (w.state().catalogLoaded || s.state.bookId.empty()) return;
    const BookFoldersResult made =
        createdatapath(w.folders(), s.state.bookId, s.state.userId, BookPurpose::Local, true);
    if (!made.status) return;
    const std::filesystem::path& working = made.folders.working;
    if (catalog::BookFolder(working).hasCatalog()) w.openBookFolder(working);
}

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

QLabel* statusPanel(QStatusBar* bar, const char* name, int index) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    bar->insertWidget(index, label);
    return label;
}

} // namespace

void MainWindow::takeForwardedCommandLine(const CommandLine& commandLine) {
    // Nobody is logged in yet: the login window is what the user works with.
    if (loginPending()) {
        login_->show();
        login_->raise();
        login_->activateWindow();
        return;
    }
    bringToFront();
    // Opening the linked book or going to the start entry comes with the online reading work;
    // the running copy keeps its own book.
    (void)commandLine;
}

bool MainWindow::loginPending() const {
    return login_ && !session_;
}

void MainWindow::showLoginWindow() {
    // A reader logs in when the online book opens; local work has no login.
    if (!loginAtStart_ || state_.readerMode || session_ || login_) return;
    if (!loginAsker_) loginAsker_ = makeFrontAsker(this);
    if (!passwords_) passwords_ = makeSystemPasswordStore(this);

    LoginWindow::Options options;
    options.mode = online::LoginMode::author;
    options.folders = folders_;
    auto* window = new LoginWindow(std::move(options), loginAsker_.get(), passwords_.get(), this);
    login_ = window;
    connect(window, &LoginWindow::loggedIn, this, &MainWindow::show1form);
    // Another live copy works for this user: it stays, this one ends.
    connect(window, &LoginWindow::otherCopyRuns, this, [this](long) { endProgramFromLogin(); });
    connect(window, &LoginWindow::helpRequested, this, &MainWindow::Button3Click);
    // Closing the login window ends the program.
    new EventWatcher(window, QEvent::Close, false, [this] {
        if (loginPending())
            QMetaObject::invokeMethod(this, &MainWindow::endProgramFromLogin, Qt::QueuedConnection);
    });
    window->show();
}

void MainWindow::endProgramFromLogin() {
    if (login_) {
        login_->hide();
        settleLogin(login_);
    }
    requestClose();
}

void MainWindow::show1form() {
    if (!login_) return;
    std::unique_ptr<OnlineSession> session = login_->takeSession();
    if (!session) return;
    adoptSession(std::shared_ptr<OnlineSession>(std::move(session)));
    // The login went through while the program was being ended: only the logout remains.
    if (login_->property(kEndingProperty).toBool()) return;
    bringToFront();
    if (session_->needServerConfig) N38Click(true);
    emit loggedIn();
}

void MainWindow::adoptSession(std::shared_ptr<OnlineSession> session) {
    if (!session) return;
    // The panel works on the session it was made for.
    if (serverPanel_) {
        serverPanel_->hide();
        serverPanel_.reset();
    }
    session_ = std::move(session);
    const OnlineSession& s = *session_;
    const bool reader = s.mode == online::LoginMode::reader;
    state_.userName = s.state.userId;
    if (!reader && !state_.catalogLoaded && !s.state.bookId.empty()) state_.bookId = s.state.bookId;
    catalog_->commands()->setRights(rightsInForce());

    // Status bar: panel 0 the display name, 1 the expiry, 2 (reader) the points.
    if (!userPanel_) userPanel_ = statusPanel(statusBar(), "StatusBar1User", 0);
    if (!expiryPanel_) expiryPanel_ = statusPanel(statusBar(), "StatusBar1Expiry", 1);
    userPanel_->setText(logintexts::userPanel(s.rights()));
    expiryPanel_->setText(logintexts::expiryPanel(s.rights()));
    if (reader) {
        if (!pointsPanel_) pointsPanel_ = statusPanel(statusBar(), "StatusBar1Points", 2);
        pointsPanel_->setText(logintexts::pointsPanel(s.rights()));
    } else if (pointsPanel_) {
        pointsPanel_->clear();
    }
    initServerMenu();

    if (!reader) {
        // The account's own names: the program's display name and the drop window's caption.
        const online::AuthorAccount& account = s.login.account;
        if (!account.softname.empty() && !state_.catalogLoaded)
            setWindowTitle(fromGbk(account.softname) + QStringLiteral(" 2.4.3"));
        if (!account.form7show.empty() && drop_) drop_->setWindowTitle(fromGbk(account.form7show));
        openAuthorBook(*this, s);
    }
}

catalog::SessionRights MainWindow::rightsInForce() const {
    if (!session_) return catalog::SessionRights::localAuthor();
    return online::sessionRights(session_->rights(), session_->mode);
}

void MainWindow::initServerMenu() {
    QMenu* menu = menuNamed(QStringLiteral("ServerMenu"), QStringLiteral("服务器(&W)"));
    if (!serverSettingsAction_) {
        serverSettingsAction_ = menu->addAction(QStringLiteral("服务器设置"));
        serverSettingsAction_->setObjectName(QStringLiteral("N38"));
        connect(serverSettingsAction_, &QAction::triggered, this, [this] { N38Click(false); });
    }
    // Only an author with an own server ("useset" 1) configures it here.
    serverSettingsAction_->setVisible(session_ && session_->mode == online::LoginMode::author &&
                                      session_->setup.showServerMenu);
    bool anyShown = false;
    for (QAction* a : menu->actions())
        anyShown = anyShown || a->isVisible();
    menu->menuAction()->setVisible(anyShown);
}

void MainWindow::N38Click(bool required) {
    if (!session_) return;
    if (!loginAsker_) loginAsker_ = makeFrontAsker(this);
    if (!serverPanel_) {
        // A window of its own; it goes before the session it works on (member order).
        serverPanel_ = std::make_shared<ServerPanel>(*session_, loginAsker_.get(), nullptr);
        ServerPanel* panel = serverPanel_.get();
        panel->setAttribute(Qt::WA_QuitOnClose, false);
        panel->setWindowModality(Qt::NonModal);
        // A configuration in force may name another book: its local folders are made ready.
        connect(panel, &ServerPanel::confirmed, this, [this] {
            splitter_->setEnabled(true);
            if (!session_ || state_.catalogLoaded) return;
            state_.bookId = session_->state.bookId;
            openAuthorBook(*this, *session_);
        });
        connect(panel, &ServerPanel::closeProgramRequested, this, [this] {
            QMetaObject::invokeMethod(this, &MainWindow::requestClose, Qt::QueuedConnection);
        });
        // The window's own close button is "关闭".
        new EventWatcher(panel, QEvent::Close, true, [panel] { panel->Button47Click(); });
        // Hidden with nothing required any more (confirmed, imported, or a test page that was
        // not answered): the work area takes input again.
        new EventWatcher(panel, QEvent::Hide, false, [this, panel] {
            if (!panel->required()) splitter_->setEnabled(true);
        });
    }
    // While a configuration is required the panel stays as it is: only brought forward.
    if (!required && serverPanel_->isVisible() && serverPanel_->required()) {
        serverPanel_->raise();
        serverPanel_->activateWindow();
        return;
    }
    if (required) splitter_->setEnabled(false);
    serverPanel_->N38Click(required);
}

void MainWindow::logoutAtEnd() {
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

void MainWindow::Button3Click() {
    // The help book is read in the browser: a second copy of the program would hand its command
    // line back to this one, which has nobody logged in yet.
    const std::string address = helpBookAddress(folders_.home);
    if (address.empty()) return;
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address));
    if (openUrl_)
        openUrl_(url);
    else
        QDesktopServices::openUrl(url);
}

void MainWindow::linkclosewz() {
    // Web-page associations changed during the run come with the external viewers work.
}

} // namespace qk::ui
