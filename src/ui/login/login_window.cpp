/*
 * Runs the login window: a stacked area with the login, notice and proxy panels, and a login that
 * runs off the UI thread. Construction builds the widgets, then FormCreate loads the proxy, the
 * caption, the remembered login and the banner. Button1Click copies the inputs by value and runs
 * logIn and setupAfterLogin on a worker thread, which uses raw pointers to the window's HTTP and
 * FTP clients; setBusy locks the form meanwhile. finishLogin runs on the UI thread. It reports
 * failures through the asker or the notice panel. On success it moves the clients into an
 * OnlineSession, makes fresh ones, registers the process and emits loggedIn.
 */
#include "ui/login/login_window.h"
#include "ui/widgets/line_edit.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <unistd.h>

#include "online/curl_transport.h"
#include "online/login.h"
#include "online/login_setup.h"
#include "online/login_support.h"
#include "online/remote_folders.h"
#include "shell/instance_registry.h"
#include "shell/safe_path.h"
#include "ui/app/gbk_text.h"
#include "ui/app/program_texts.h"
#include "ui/login/background_task.h"
#include "ui/login/login_asker.h"
#include "ui/login/login_texts.h"
#include "ui/login/password_store.h"

namespace qk::ui {

namespace {

// The notice panel hides itself after this time unless it is clicked first.
constexpr int kNoticeMs = 4000;
// Connect and total time-outs for the logout that dropServerSession sends. The UI thread waits for
// it, so they are kept short.
constexpr int kDropSessionConnectMs = 2000;
constexpr int kDropSessionTotalMs = 3000;

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons are not auto-default, so Enter in a field is left to eventFilter and the explicit
    // default button.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    // Plain text, so texts such as a contact line are never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// What the worker thread computes; read on the UI thread once it has ended.
struct LoginJob {
    online::LoginResult login;
    online::LoginSetupResult setup;
    online::ServerState state;
    // Set once setupAfterLogin has run, or once the author settings folder was refused.
    bool setupRan = false;
};

LoginWindow::LoginWindow(Options options, LoginAsker* asker, PasswordStore* passwords,
                         QWidget* parent)
    : QWidget(parent), options_(std::move(options)), asker_(asker), passwords_(passwords) {
    // openUrl_ is a member, so opening the application page can be replaced.
    openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    http_ = online::makeCurlHttpClient();
    work_ = online::makeCurlFtpConnection();
    // An explicit service address wins. Otherwise it is derived from the program's home folder.
    service_ = options_.serviceAddress.empty() ? online::serviceAddress(options_.folders.home)
                                               : options_.serviceAddress;
    noticeTimer_.setSingleShot(true);
    noticeTimer_.setInterval(kNoticeMs);
    connect(&noticeTimer_, &QTimer::timeout, this, &LoginWindow::hideNotice);
    buildWindow();
    // FormCreate fills widgets that buildWindow creates, so the order matters.
    FormCreate();
}

LoginWindow::~LoginWindow() {
    // A running login must not outlive the clients it uses.
    if (http_) http_->control().cancel();
    if (work_) work_->control().cancel();
}

void LoginWindow::setTransports(std::unique_ptr<online::HttpClient> http,
                                std::unique_ptr<online::FtpConnection> work) {
    // While a login runs, the worker thread uses the current clients through raw pointers.
    // Replacing them then would destroy objects in use, so the call is ignored.
    if (busy_) return;
    http_ = std::move(http);
    work_ = std::move(work);
    // The new HTTP client gets the current proxy at once.
    applyProxy();
}

void LoginWindow::buildWindow() {
    setObjectName(QStringLiteral("Flogin"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("Image1"));
    banner_->setFixedHeight(64);
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setAutoFillBackground(true);
    banner_->setStyleSheet(QStringLiteral(
        "QLabel#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2d6a9f, "
        "stop:1 #6fa8dc); color: white; font-size: 16pt; font-weight: bold; }"));
    outer->addWidget(banner_);

    panels_ = new QStackedWidget(this);
    outer->addWidget(panels_, 1);

    // The login panel.
    loginPanel_ = new QWidget(panels_);
    loginPanel_->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(loginPanel_);
    grid->setContentsMargins(16, 10, 16, 8);
    grid->setVerticalSpacing(6);
    // The event filters let eventFilter handle Enter in these two fields.
    user_ = namedLineEdit(loginPanel_, "Edit1", 20);
    password_ = namedLineEdit(loginPanel_, "Edit2", 20, true);
    user_->installEventFilter(this);
    password_->installEventFilter(this);
    apply_ = new QLabel(QStringLiteral("<a href=\"#\">申请帐号</a>"), loginPanel_);
    apply_->setObjectName(QStringLiteral("Label6"));
    apply_->setTextFormat(Qt::RichText);
    connect(apply_, &QLabel::linkActivated, this, [this] { Label6Click(); });
    savePassword_ = new QCheckBox(QStringLiteral("保存密码"), loginPanel_);
    savePassword_->setObjectName(QStringLiteral("CheckBox1"));
    savePassword_->setChecked(true);
    grid->addWidget(label(loginPanel_, QStringLiteral("帐　号")), 0, 0);
    grid->addWidget(user_, 0, 1);
    grid->addWidget(apply_, 0, 2);
    grid->addWidget(label(loginPanel_, QStringLiteral("密  码")), 1, 0);
    grid->addWidget(password_, 1, 1);
    grid->addWidget(savePassword_, 1, 2);

    progress_ = new QProgressBar(loginPanel_);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0..0 shows a busy indicator with no percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(8);
    progress_->hide();
    grid->addWidget(progress_, 2, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    login_ = button(loginPanel_, "Button1", QStringLiteral("登录"));
    login_->setDefault(true);
    help_ = button(loginPanel_, "Button3", QStringLiteral("帮助"));
    proxyButton_ = button(loginPanel_, "Button6", QStringLiteral("设置"));
    close_ = button(loginPanel_, "Button2", QStringLiteral("关闭"));
    cancel_ = button(loginPanel_, "ButtonCancel", QStringLiteral("取消"));
    login_->hide(); // until the version check has ended (goright)
    proxyButton_->hide();
    close_->hide();
    cancel_->hide();
    buttons->addStretch(1);
    // Login and cancel sit in the same place. setBusy shows one of them at a time.
    for (QPushButton* b : {login_, cancel_, help_, proxyButton_, close_})
        buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 3);
    connect(login_, &QPushButton::clicked, this, &LoginWindow::Button1Click);
    connect(cancel_, &QPushButton::clicked, this, &LoginWindow::cancelLogin);
    connect(help_, &QPushButton::clicked, this, &LoginWindow::helpRequested);
    connect(proxyButton_, &QPushButton::clicked, this, &LoginWindow::Button6Click);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    panels_->addWidget(loginPanel_);

    // The notice panel lies exactly over the login panel.
    noticePanel_ = new QFrame(panels_);
    noticePanel_->setObjectName(QStringLiteral("Panel2"));
    noticePanel_->setFrameShape(QFrame::StyledPanel);
    // The filter lets a click anywhere on the notice close it.
    noticePanel_->installEventFilter(this);
    auto* nl = new QVBoxLayout(noticePanel_);
    noticeTitle_ = label(noticePanel_, logintexts::noticeTitle());
    noticeTitle_->setObjectName(QStringLiteral("Label3"));
    noticeTitle_->setAlignment(Qt::AlignCenter);
    QFont bold = noticeTitle_->font();
    bold.setBold(true);
    noticeTitle_->setFont(bold);
    noticeLine_ = label(noticePanel_, QString());
    noticeLine_->setObjectName(QStringLiteral("Label4"));
    noticeLine_->setAlignment(Qt::AlignCenter);
    noticeLine_->setWordWrap(true);
    nl->addStretch(1);
    nl->addWidget(noticeTitle_);
    nl->addWidget(noticeLine_);
    nl->addStretch(1);
    panels_->addWidget(noticePanel_);

    // The proxy panel.
    proxyPanel_ = new QWidget(panels_);
    proxyPanel_->setObjectName(QStringLiteral("Panel3"));
    auto* pg = new QGridLayout(proxyPanel_);
    pg->setContentsMargins(16, 8, 16, 8);
    proxyIp_ = namedLineEdit(proxyPanel_, "Edit3", 64);
    proxyIp_->setText(QStringLiteral("192.168.1.1"));
    proxyPort_ = namedLineEdit(proxyPanel_, "Edit4", 5);
    proxyPort_->setText(QStringLiteral("80"));
    proxyUser_ = namedLineEdit(proxyPanel_, "Edit5", 64);
    proxyPassword_ = namedLineEdit(proxyPanel_, "Edit6", 64, true);
    pg->addWidget(label(proxyPanel_, QStringLiteral("代理IP")), 0, 0);
    pg->addWidget(proxyIp_, 0, 1);
    pg->addWidget(label(proxyPanel_, QStringLiteral("端口")), 0, 2);
    pg->addWidget(proxyPort_, 0, 3);
    pg->addWidget(label(proxyPanel_, QStringLiteral("用户名")), 1, 0);
    pg->addWidget(proxyUser_, 1, 1);
    pg->addWidget(label(proxyPanel_, QStringLiteral("密码")), 1, 2);
    pg->addWidget(proxyPassword_, 1, 3);
    auto* pb = new QHBoxLayout;
    auto* ok = button(proxyPanel_, "Button4", QStringLiteral("确定"));
    auto* shut = button(proxyPanel_, "Button5", QStringLiteral("关闭"));
    pb->addStretch(1);
    pb->addWidget(ok);
    pb->addWidget(shut);
    pg->addLayout(pb, 2, 0, 1, 4);
    connect(ok, &QPushButton::clicked, this, &LoginWindow::Button4Click);
    connect(shut, &QPushButton::clicked, this, &LoginWindow::Button5Click);
    panels_->addWidget(proxyPanel_);

    setFixedSize(340, 213);
}

// Step one applies the proxy to the HTTP client before anything else runs. The FTP connection's
// passive mode comes from a setting under the home folder.
void LoginWindow::FormCreate() {
    // 1. Proxy.
    loadProxy();
    // 2. Passive mode for the working connection.
    work_->setPassive(online::ispassive(options_.folders.home));
    // 3./8. Caption.
    const bool reader = options_.mode == online::LoginMode::reader;
    // An empty display name falls back to the program name. In reader mode, an empty book name
    // falls back to that name in turn.
    const QString name =
        options_.displayName.isEmpty() ? texts::programName() : options_.displayName;
    if (reader) {
        const QString book = options_.bookName.isEmpty() ? name : options_.bookName;
        setWindowTitle(logintexts::readerCaption(book, options_.bookVersion));
    } else {
        setWindowTitle(name + logintexts::versionSuffix());
    }
    // 5. Reader mode has no help book.
    help_->setVisible(!reader);
    // 4./5. The remembered login.
    loadStoredLogin();
    // 10. Banner picture of the author's program folder.
    banner_->setText(name);
    // Only author mode looks for a banner picture. The first of the three files that exists and
    // loads is used; otherwise the name stays as text.
    if (!reader) {
        for (const char* file : {"loginbt.jpg", "loginbt.gif", "loginbt.bmp"}) {
            const auto path = options_.folders.home / file;
            QPixmap picture;
            if (std::filesystem::exists(path) && picture.load(QString::fromStdString(path))) {
                banner_->setPixmap(
                    picture.scaled(width(), banner_->height(), Qt::KeepAspectRatioByExpanding));
                break;
            }
        }
    }
}

// When qkProxy.ini exists, its proxy is loaded and shown. A non-empty host shows the settings
// button and applies the proxy. The proxy password comes later from the password store; the
// QPointer makes that callback do nothing once the window has gone.
void LoginWindow::loadProxy() {
    const auto file = options_.folders.home / "qkProxy.ini";
    if (std::filesystem::exists(file)) {
        proxy_ = online::loadProxySettings(options_.folders.home);
        proxyIp_->setText(fromGbk(proxy_.host));
        proxyPort_->setText(QString::number(proxy_.port));
        proxyUser_->setText(fromGbk(proxy_.user));
        if (!proxy_.host.empty()) {
            proxyButton_->show();
            applyProxy();
            if (passwords_) {
                QPointer<LoginWindow> self(this);
                passwords_->read(proxyPasswordKey(), [self](const QString& pw) {
                    if (!self || pw.isEmpty()) return;
                    self->proxyPassword_->setText(pw);
                    self->proxy_.password = toGbk(pw);
                    self->applyProxy();
                });
            }
        }
        return;
    }
    // Without the file, a proxy found in the environment only fills the fields and opens the proxy
    // panel. proxy_ stays unset until Button4Click.
    std::string host;
    int port = 0;
    if (online::systemProxyFromEnvironment(host, port)) {
        proxyIp_->setText(fromGbk(host));
        proxyPort_->setText(QString::number(port));
        panels_->setCurrentWidget(proxyPanel_);
        proxyButton_->show();
    }
}

void LoginWindow::applyProxy() {
    // Only the HTTP client takes the proxy here.
    if (http_) http_->setProxy(proxy_);
}

// The password is found in one of three ways: a legacy clear-text password, an asynchronous
// keyring read, or neither. In each case the reader-mode preset is applied last.
void LoginWindow::loadStoredLogin() {
    const online::StoredLogin stored = online::loadStoredLogin(options_.folders.home);
    const QString user = fromGbk(stored.userName);
    user_->setText(user);
    savePassword_->setChecked(stored.rememberPassword);
    const bool reader = options_.mode == online::LoginMode::reader;
    auto usePreset = [this, reader] {
        // The preset applies only in reader mode, only while the password field is empty, and only
        // when a preset user exists.
        if (!reader || !password_->text().isEmpty() || options_.presetUser.empty()) return;
        user_->setText(fromGbk(options_.presetUser));
        password_->setText(fromGbk(options_.presetPassword));
    };
    if (!stored.legacyPassword.empty()) {
        // A clear-text password of an older version moves into the keyring (the core has
        // already erased it from the file).
        const QString legacy = fromGbk(stored.legacyPassword);
        // The legacy password is written to the keyring and shown only if remembering is on and
        // the keyring is available. Otherwise it is not used.
        if (stored.rememberPassword && passwords_ && passwords_->available()) {
            passwords_->write(loginPasswordKey(user), legacy);
            password_->setText(legacy);
        }
        usePreset();
        return;
    }
    if (stored.rememberPassword && !user.isEmpty() && passwords_) {
        QPointer<LoginWindow> self(this);
        passwords_->read(loginPasswordKey(user), [self, user, usePreset](const QString& pw) {
            if (!self) return;
            // The keyring answer fills the password only if the field is still empty and the user
            // name is unchanged, so typing during the read wins.
            if (self->password_->text().isEmpty() && self->user_->text() == user)
                self->password_->setText(pw);
            usePreset();
        });
        return;
    }
    usePreset();
}

void LoginWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The start-time version check comes later; until then the login is offered at once.
    goright();
}

void LoginWindow::goright() {
    // The login button is shown whenever no login is running.
    login_->setVisible(!busy_);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the user field moves to the password field. Enter in the password field starts
        // the login. Both events are consumed.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == user_) { // Edit1KeyDown
                password_->setFocus();
                return true;
            }
            if (watched == password_) { // Edit2KeyDown
                Button1Click();
                return true;
            }
        }
    }
    // A mouse press on the notice hides it and goes no further.
    if (watched == noticePanel_ && event->type() == QEvent::MouseButtonPress) {
        hideNotice(); // Panel2Click
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool LoginWindow::noticeShown() const {
    return panels_->currentWidget() == noticePanel_;
}

QString LoginWindow::noticeText() const {
    return noticeLine_->text();
}

void LoginWindow::showNotice(const QString& title, const QString& text) {
    noticeTitle_->setText(title);
    noticeLine_->setText(text);
    panels_->setCurrentWidget(noticePanel_);
    // Each notice restarts the timer, so a new notice gets its full time.
    noticeTimer_.start();
}

void LoginWindow::hideNotice() {
    noticeTimer_.stop();
    // The login panel comes back only if the notice is on top, so an open proxy panel stays.
    if (panels_->currentWidget() == noticePanel_) panels_->setCurrentWidget(loginPanel_);
}

// Locks the inputs while a login runs, and swaps the login button for the cancel button and
// progress bar.
void LoginWindow::setBusy(bool busy) {
    busy_ = busy;
    user_->setEnabled(!busy);
    password_->setEnabled(!busy);
    savePassword_->setEnabled(!busy);
    apply_->setEnabled(!busy);
    proxyButton_->setEnabled(!busy);
    login_->setVisible(!busy);
    cancel_->setVisible(busy);
    progress_->setVisible(busy);
}

void LoginWindow::cancelLogin() {
    // Cancelling only raises the clients' cancel flags. The worker ends by itself, and finishLogin
    // still runs with whatever result it produced.
    if (!busy_) return;
    http_->control().cancel();
    work_->control().cancel();
}

void LoginWindow::Button1Click() {
    if (busy_) return;
    hideNotice();
    const bool reader = options_.mode == online::LoginMode::reader;
    // The user name is trimmed. The password is used exactly as typed.
    const QString user = user_->text().trimmed();
    const QString password = password_->text();

    // 4. Author mode: a live copy of the program already works for this user.
    if (!reader && !user.isEmpty() && !options_.folders.tempData.empty()) {
        auto pid = lookupInstance(windowRegistryFile(options_.folders), toGbk(user));
        if (pid && *pid != static_cast<long>(::getpid())) {
            emit otherCopyRuns(*pid);
            return;
        }
    }

    online::LoginInput input;
    input.mode = options_.mode;
    input.user = toGbk(user);
    input.password = toGbk(password);
    // A reader logs in at the book's address for its owner. An author logs in at the service
    // address.
    if (reader)
        input.loginAddresses = {
            online::readerLoginAddress(options_.bookAddress, options_.ownerUserId)};
    else
        input.loginAddresses = {online::serviceLoginAddress(service_)};

    online::ServerState state;
    state.homeFolder = options_.folders.home;
    if (reader) {
        state.bookId = options_.bookId;
        state.settingsFolder = options_.folders.settings;
    }
    // These are copied to locals so the worker lambda captures values, not `this`.
    const std::filesystem::path settingsRoot = options_.folders.settings;
    const std::string bookAddress = options_.bookAddress;
    const online::LoginMode mode = options_.mode;

    // Flags left over from an earlier cancel are cleared, or the new login would stop at once.
    http_->control().clearCancel();
    work_->control().clearCancel();
    setBusy(true);
    online::HttpClient* http = http_.get();
    online::FtpConnection* work = work_.get();
    // The worker touches only its captured copies and the two clients, which the window keeps
    // alive until finishLogin.
    runInBackground<LoginJob>(
        this,
        [input, state, settingsRoot, bookAddress, mode, http, work]() {
            LoginJob job;
            job.state = state;
            job.login = online::logIn(input, *http);
            // When the login fails, the job returns with the setup left at its default.
            if (!job.login.ok()) return job;
            job.state.userId = job.login.userId;
            if (mode == online::LoginMode::author) {
                auto folder = safepath::resolveInside(settingsRoot, job.login.userId);
                // The settings folder must be a direct child of settingsRoot. A userId such as
                // "a/b" would have the parent settingsRoot/a and is refused with the
                // wrong-credentials text.
                if (!folder || folder->parent_path() != settingsRoot) {
                    job.setup.status = Status::error("用户名或密码错误，请重新输入");
                    job.setupRan = true;
                    return job;
                }
                job.state.settingsFolder = *folder;
                std::error_code ec;
                // Errors go to `ec` rather than being thrown, and the setup step runs either way.
                std::filesystem::create_directories(*folder, ec);
            }
            job.setup =
                online::setupAfterLogin(job.login, mode, bookAddress, job.state, *work, *http);
            job.setupRan = true;
            return job;
        },
        [this](LoginJob& job) { finishLogin(job); });
}

void LoginWindow::finishLogin(LoginJob& job) {
    setBusy(false);
    const online::LoginResult& login = job.login;
    if (!login.ok()) {
        const QString message = QString::fromStdString(login.status.message());
        // Only wrong credentials and expiry use the notice panel. Every other failure shows the
        // status message in a box.
        switch (login.replyClass) {
        case online::ReplyClass::wrongCredentials:
            // Refused before anything was sent (empty name, forbidden characters): a box;
            // refused by the server: the notice panel.
            if (login.loginAddress.empty())
                asker_->inform(message);
            else
                showNotice(logintexts::noticeTitle(), logintexts::wrongCredentials());
            break;
        case online::ReplyClass::expired:
            // The contact text follows the expiry notice on a new line when one is set.
            showNotice(logintexts::noticeTitle(),
                       logintexts::expired() + (options_.contactText.isEmpty()
                                                    ? QString()
                                                    : QStringLiteral("\n") + options_.contactText));
            break;
        default:
            asker_->inform(message);
            break;
        }
        return;
    }
    // When the setup fails after the server accepted the login, the server session is logged out
    // before the message is shown.
    if (!job.setup.status) {
        dropServerSession(login.logoutAddress);
        asker_->inform(QString::fromStdString(job.setup.status.message()));
        return;
    }
    bool needConfig = job.setup.needServerConfig;
    // When the server asks for reconfiguration, the notice is shown and the user is asked. No logs
    // out the session and stays on the window; Yes forces the server configuration.
    if (job.setup.askReconfigure) {
        asker_->inform(QString::fromStdString(job.setup.notice));
        if (!asker_->askYesNo(QString::fromUtf8(online::kQuestionReconfigure))) {
            dropServerSession(login.logoutAddress);
            return;
        }
        needConfig = true;
    } else if (!job.setup.notice.empty()) {
        asker_->inform(QString::fromStdString(job.setup.notice));
    }

    // 20. The name is remembered; the password only in the keyring.
    rememberLogin(user_->text().trimmed(), password_->text());

    auto session = std::make_unique<OnlineSession>();
    session->mode = options_.mode;
    session->login = login;
    session->setup = job.setup;
    session->state = std::move(job.state);
    session->logoutAddress = login.logoutAddress;
    session->bookAddress = options_.bookAddress;
    session->needServerConfig = needConfig;
    // The session takes over the clients the login ran on. The window then makes fresh ones with
    // the same proxy for a later login.
    session->http = std::move(http_);
    session->work = std::move(work_);
    session_ = std::move(session);
    // The window keeps clients of its own for a later login.
    http_ = online::makeCurlHttpClient();
    work_ = online::makeCurlFtpConnection();
    applyProxy();

    // The process is registered before the window hides and hands over through loggedIn.
    registerWindow();
    hide();
    emit loggedIn();
}

void LoginWindow::dropServerSession(const std::string& logoutAddress) {
    // With no logout address there is nothing to end.
    if (logoutAddress.empty()) return;
    // A client of its own: the window's may carry a cancel request. Short time-outs, since the
    // window waits for it.
    auto http = online::makeCurlHttpClient();
    http->setProxy(proxy_);
    http->setTimeoutMs(kDropSessionConnectMs, kDropSessionTotalMs);
    // The logout runs on the UI thread, bounded by the short time-outs. Its result is not checked.
    online::sendLogout(*http, logoutAddress);
}

void LoginWindow::rememberLogin(const QString& user, const QString& password) {
    (void)online::saveStoredLogin(options_.folders.home, toGbk(user), savePassword_->isChecked());
    if (!passwords_) return;
    // The password is written only when remembering is on and the keyring is available. Otherwise
    // any stored password for this user is removed.
    if (savePassword_->isChecked() && passwords_->available())
        passwords_->write(loginPasswordKey(user), password);
    else
        passwords_->remove(loginPasswordKey(user));
}

void LoginWindow::registerWindow() {
    if (options_.folders.tempData.empty()) return;
    // A reader window is keyed by the book address, an author window by the user id. An empty key
    // or an empty temp folder registers nothing.
    const std::string key =
        options_.mode == online::LoginMode::reader ? options_.bookAddress : session_->state.userId;
    if (!key.empty())
        registerInstance(windowRegistryFile(options_.folders), key, static_cast<long>(::getpid()));
}

void LoginWindow::Label6Click() {
    const std::string address =
        online::accountApplicationAddress(options_.mode, options_.bookAddress, service_);
    // The address is taken as already encoded.
    if (openUrl_) openUrl_(QUrl::fromEncoded(QByteArray::fromStdString(address)));
}

void LoginWindow::Button6Click() {
    panels_->setCurrentWidget(proxyPanel_);
}

void LoginWindow::Button5Click() {
    panels_->setCurrentWidget(loginPanel_);
}

void LoginWindow::Button4Click() {
    const std::string ip = toGbk(proxyIp_->text().trimmed());
    const std::string user = toGbk(proxyUser_->text());
    const std::string port = toGbk(proxyPort_->text().trimmed());
    // The settings file is written first. If that fails, the message is shown and the panel stays
    // open.
    if (Status st = online::writedlinifile(options_.folders.home, ip, user, port); !st) {
        asker_->inform(QString::fromStdString(st.message()));
        return;
    }
    const QString password = proxyPassword_->text();
    // An empty proxy password removes the stored one rather than storing an empty value.
    if (passwords_) {
        if (password.isEmpty())
            passwords_->remove(proxyPasswordKey());
        else
            passwords_->write(proxyPasswordKey(), password);
    }
    // An empty IP is still written to the file, but proxy_ and the client keep their earlier
    // settings.
    if (!ip.empty()) {
        proxy_.host = ip;
        proxy_.user = user;
        proxy_.password = toGbk(password);
        // A port that is not a number becomes 0.
        proxy_.port = proxyPort_->text().trimmed().toInt();
        applyProxy();
        proxyButton_->show();
    }
    panels_->setCurrentWidget(loginPanel_);
}

} // namespace qk::ui
