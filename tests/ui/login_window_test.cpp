// The login window against the real local stack (PHP pages and pyftpdlib), offscreen.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include "local_stack.h"
#include "online/login_support.h"
#include "online/param_page.h"
#include "online/upload/rights_file.h"
#include "shell/instance_registry.h"
#include "temp_env.h"
#include "ui/login/login_asker.h"
#include "ui/login/login_window.h"
#include "ui/login/password_store.h"
#include "ui_test_support.h"

namespace qk::ui {
namespace {

namespace fs = std::filesystem;

// Records every message and question the window sends through LoginAsker, in arrival order, so
// tests can compare exact texts. askYesNo hands back whatever answer holds, which is false by
// default, so any yes/no prompt is declined unless a test changes it.
class RecordingAsker : public LoginAsker {
public:
    void inform(const QString& text) override { informed.push_back(text); }
    bool askYesNo(const QString& text) override {
        asked.push_back(text);
        return answer;
    }
    std::vector<QString> informed, asked;
    bool answer = false;
};

// One LocalStack is shared by the whole suite, so the PHP pages and the FTP server start only
// once. Each test gets a fresh TempEnv, asker and in-memory password store, so remembered names,
// passwords and proxy settings cannot carry over from one test to the next.
class LoginWindowStack : public ::testing::Test {
protected:
    // The stack is created per suite rather than per test. TearDownTestSuite deletes it and nulls
    // the pointer so nothing can reach a freed stack.
    static void SetUpTestSuite() { stack_ = new qktest::LocalStack; }
    static void TearDownTestSuite() {
        delete stack_;
        stack_ = nullptr;
    }
    // Every test needs the stack. If it failed to start, the test stops here with the stack's own
    // startError text instead of failing later on a timeout.
    void SetUp() override { ASSERT_TRUE(stack_->running()) << stack_->startError(); }

    // Builds the folder layout inside the temporary environment. It creates home, settings and
    // tempData so the window can write its files there. appData is never created on its own, but
    // settings lies under it, so create_directories makes it too.
    FolderSet folders() const {
        FolderSet f;
        f.home = env.home();
        f.appData = env.config() / "qkbook";
        f.settings = f.appData / "QKwebset";
        f.tempData = env.runtime() / "webtmpdata";
        for (const auto& p : {f.home, f.settings, f.tempData})
            std::filesystem::create_directories(p);
        return f;
    }
    // Author mode only names the account service under the stack's base address. The first test
    // expects the book folder address to come back from that service, not from these options.
    LoginWindow::Options authorOptions() const {
        LoginWindow::Options o;
        o.mode = online::LoginMode::author;
        o.folders = folders();
        o.serviceAddress = stack_->base() + "account/";
        return o;
    }
    // Reader mode goes straight to the book address with the owner and book id. The settings
    // folder gets the book id appended and is created. bookName and contactText reappear in the
    // window title and in the expired-account notice checked later.
    LoginWindow::Options readerOptions() const {
        LoginWindow::Options o;
        o.mode = online::LoginMode::reader;
        o.folders = folders();
        o.folders.settings /= "authorbook";
        std::filesystem::create_directories(o.folders.settings);
        o.bookAddress = stack_->bookAddress();
        o.ownerUserId = "author";
        o.bookId = "authorbook";
        o.bookName = QStringLiteral("测试书");
        o.contactText = QStringLiteral("QQ 12345");
        return o;
    }
    // Each window shares the fixture's asker and store. The short wait lets the event loop fill in
    // the remembered password; without it, checks on Edit2 right after construction would run
    // before the fill.
    std::unique_ptr<LoginWindow> window(LoginWindow::Options o) {
        auto w = std::make_unique<LoginWindow>(std::move(o), &asker, &store);
        w->show();
        QTest::qWait(20); // the remembered password comes from the event loop
        return w;
    }
    // Looks a field up by object name, and returns null if no such child exists. Edit1 takes the
    // user name and Edit2 the password, as type() uses them.
    static QLineEdit* edit(LoginWindow& w, const char* name) {
        return w.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void type(LoginWindow& w, const std::string& user, const std::string& password) {
        edit(w, "Edit1")->setText(QString::fromStdString(user));
        edit(w, "Edit2")->setText(QString::fromStdString(password));
    }
    // Clicks "登录" and waits for the worker; true when the login went through.
    static bool login(LoginWindow& w) {
        // The connection is made before the click so a loggedIn emitted during the click is not
        // missed. Afterwards it waits up to 60 s for busy() to clear and then disconnects, so a
        // later login on the same window cannot write to this finished local.
        bool done = false;
        auto c = QObject::connect(&w, &LoginWindow::loggedIn, [&done] { done = true; });
        QPushButton* button = w.findChild<QPushButton*>(QStringLiteral("Button1"));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void and this one returns bool.
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        uitest::waitUntil([&w] { return !w.busy(); }, 60000);
        QObject::disconnect(c);
        return done;
    }
    // The last message shown, or an empty string, used as extra failure text.
    std::string lastMessage() const {
        return asker.informed.empty() ? std::string() : asker.informed.back().toStdString();
    }
    // Adds a reader to the stack's book through the account tool. Because of --password-stdin, the
    // password is fed on standard input with a trailing newline. A nonzero exit fails the test and
    // prints the tool's output.
    void addReader(const std::vector<std::string>& extra, const std::string& password) {
        std::vector<std::string> args{"reader", "add", "--book", stack_->book().string(),
                                      "--password-stdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string out;
        ASSERT_EQ(stack_->accountTool(args, password + "\n", &out), 0) << out;
    }
    // The book's parameter page, as an upload would leave it.
    void publishParameterPage() {
        // The keys 21 and 88 are the values the reader test later expects in the session's
        // state.keys, reached through the rights file written below.
        online::BookParams book;
        book.keys = {21, 88};
        book.userid = "author";
        book.bookid = "authorbook";
        book.bookname = "Book";
        // This qkwebpath.asp under userlogin is the page that the stopped-login test moves aside.
        ASSERT_TRUE(online::savewebpathfile(stack_->webHost(), "books/author",
                                            stack_->book() / "userlogin" / "qkwebpath.asp", false,
                                            book));
        // Publishing puts the server's rights copy beside it: the keys reach readers from there.
        qktest::writeBytes(stack_->book() / online::kRightsFileName,
                           online::rightsFileText(catalog::CatalogTree{}, book.keys));
    }

    // Owned by the suite, not by a test; see SetUpTestSuite and TearDownTestSuite.
    static qktest::LocalStack* stack_;
    qktest::TempEnv env;
    RecordingAsker asker;
    MemoryPasswordStore store;
};

qktest::LocalStack* LoginWindowStack::stack_ = nullptr;

// The version in this title is the same one the registration links send as softver.
TEST_F(LoginWindowStack, AuthorLogsInOffTheUiThreadAndGetsTheAccountsServer) {
    auto w = window(authorOptions());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("青柏在线软件 V2.4.3"));
    type(*w, stack_->cred("user"), stack_->cred("password"));

    bool done = false;
    QObject::connect(w.get(), &LoginWindow::loggedIn, [&done] { done = true; });
    // The slot is called directly rather than clicked, so the checks below can see the window
    // while the worker is still running. They rely on the request not finishing inside this call.
    w->Button1Click();
    // The request runs on a worker: the window is busy, shows progress and offers to cancel.
    EXPECT_TRUE(w->busy());
    EXPECT_TRUE(w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->isVisible());
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->isVisible());
    EXPECT_FALSE(edit(*w, "Edit1")->isEnabled());
    // waitUntil returns false on timeout, so a hung request fails here rather than blocking.
    ASSERT_TRUE(uitest::waitUntil([&] { return !w->busy(); }, 60000));
    ASSERT_TRUE(done) << (asker.informed.empty() ? "" : asker.informed.back().toStdString());
    // A successful login hides the window.
    EXPECT_FALSE(w->isVisible());

    // takeSession moves ownership of the session to the caller. After a refused login it returns
    // null, as the refusal test checks.
    std::unique_ptr<OnlineSession> s = w->takeSession();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, online::LoginMode::author);
    EXPECT_EQ(s->state.userId, stack_->cred("user"));
    EXPECT_EQ(s->state.paths.bookFolderAddress(), stack_->bookAddress());
    // The per-user settings folder is the base settings folder with the user id appended.
    EXPECT_EQ(s->state.settingsFolder, folders().settings / stack_->cred("user"));
    EXPECT_FALSE(s->needServerConfig);
    EXPECT_FALSE(s->setup.showServerMenu); // the service supplies the server (useset 0)
    ASSERT_TRUE(s->work);
    EXPECT_TRUE(s->work->connected());
    // The logout address carries softexit=1 while the session is open. logout() clears it, as the
    // end of this test checks.
    EXPECT_NE(s->logoutAddress.find("softexit=1"), std::string::npos);

    // The name is remembered in the file, the password only in the keyring.
    const std::string ini = qktest::readBytes(env.home() / "inifile.ini");
    EXPECT_NE(ini.find(stack_->cred("user")), std::string::npos);
    EXPECT_EQ(ini.find(stack_->cred("password")), std::string::npos);
    EXPECT_EQ(store.entries().at(loginPasswordKey(QString::fromStdString(stack_->cred("user")))),
              QString::fromStdString(stack_->cred("password")));
    // The window registry names this copy for the user.
    auto pid = lookupInstance(windowRegistryFile(folders()), stack_->cred("user"));
    ASSERT_TRUE(pid);
    EXPECT_EQ(*pid, static_cast<long>(::getpid()));
    s->logout();
    EXPECT_TRUE(s->logoutAddress.empty());
}

TEST_F(LoginWindowStack, RememberedLoginComesBackAndClearingSavePasswordForgetsIt) {
    const QString user = QString::fromStdString(stack_->cred("user"));
    {
        auto w = window(authorOptions());
        type(*w, stack_->cred("user"), stack_->cred("password"));
        ASSERT_TRUE(login(*w));
        w->takeSession()->logout(); // the service refuses a second session of one account
    }
    auto again = window(authorOptions());
    // The password is filled in from the event loop, so the test waits for Edit2 to become
    // non-empty before reading any field.
    ASSERT_TRUE(uitest::waitUntil([&] { return !edit(*again, "Edit2")->text().isEmpty(); }));
    EXPECT_EQ(edit(*again, "Edit1")->text(), user);
    EXPECT_EQ(edit(*again, "Edit2")->text(), QString::fromStdString(stack_->cred("password")));
    EXPECT_TRUE(again->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked());

    // With save-password unticked, a successful login removes the keyring entry but still writes
    // the name.
    again->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
    ASSERT_TRUE(login(*again)) << lastMessage();
    again->takeSession()->logout();
    EXPECT_EQ(store.entries().count(loginPasswordKey(user)), 0u);
    auto third = window(authorOptions());
    // There is nothing to wait for here, since an empty Edit2 is the expected result. The fixed
    // wait gives a wrongly remembered password time to show up.
    QTest::qWait(50);
    EXPECT_EQ(edit(*third, "Edit1")->text(), user);
    EXPECT_TRUE(edit(*third, "Edit2")->text().isEmpty());
    EXPECT_FALSE(third->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked());
}

TEST_F(LoginWindowStack, WithoutAKeyringOnlyTheNameIsRemembered) {
    // The store is built with false, which this test treats as a machine without a keyring. The
    // window is created without the window() helper because the fresh environment has nothing to
    // remember.
    MemoryPasswordStore none(false);
    auto w = std::make_unique<LoginWindow>(authorOptions(), &asker, &none);
    w->show();
    type(*w, stack_->cred("user"), stack_->cred("password"));
    ASSERT_TRUE(login(*w)) << lastMessage();
    w->takeSession()->logout();
    EXPECT_TRUE(none.entries().empty());
    const std::string ini = qktest::readBytes(env.home() / "inifile.ini");
    EXPECT_NE(ini.find(stack_->cred("user")), std::string::npos);
    EXPECT_EQ(ini.find(stack_->cred("password")), std::string::npos);
}

// Each case sets notice. When it is true, the refusal text goes only to the notice panel and the
// asker gets nothing. When it is false, exactly one box message arrives and no notice shows. Texts
// are compared exactly, punctuation included.
TEST_F(LoginWindowStack, RefusalsShowTheirMessagesAndLeaveTheLoginPanelUsable) {
    struct Case {
        const char* what;
        std::string user, password, service;
        bool notice; // the notice panel rather than a box
        QString text;
    };
    const std::string service = stack_->base() + "account/";
    // The no-server case points at port 1 on loopback, which the stack does not serve, so the
    // request itself fails.
    const std::vector<Case> cases{
        {"empty name", "  ", "x", service, false,
         QStringLiteral("请点击 申请帐号 进行注册后，再登录")},
        {"forbidden character", stack_->cred("user"), "a&b", service, false,
         QStringLiteral("用户名或密码错误，请重新输入")},
        {"wrong password", stack_->cred("user"), "not-the-password", service, true,
         QStringLiteral("用户名或密码错误，请重新输入!")},
        {"unknown user", "nobody", "whatever", service, true,
         QStringLiteral("用户名或密码错误，请重新输入!")},
        {"no server", stack_->cred("user"), "x", "http://127.0.0.1:1/account/", false,
         QStringLiteral("登录失败，请稍候再试")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The asker is shared across cases, so earlier messages are cleared before each one.
        asker.informed.clear();
        LoginWindow::Options o = authorOptions();
        o.serviceAddress = c.service;
        auto w = window(o);
        type(*w, c.user, c.password);
        EXPECT_FALSE(login(*w));
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->takeSession());
        EXPECT_TRUE(edit(*w, "Edit1")->isEnabled());
        if (c.notice) {
            EXPECT_TRUE(asker.informed.empty());
            EXPECT_TRUE(w->noticeShown());
            EXPECT_EQ(w->noticeText(), c.text);
            // A click on the notice panel brings the login panel back.
            QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("Panel2")), Qt::LeftButton);
            EXPECT_FALSE(w->noticeShown());
        } else {
            ASSERT_EQ(asker.informed.size(), 1u);
            EXPECT_EQ(asker.informed[0], c.text);
            EXPECT_FALSE(w->noticeShown());
        }
    }
}

TEST_F(LoginWindowStack, ReaderLoginsGoodExpiredAndInUse) {
    publishParameterPage();
    // --levels 1,3-5 comes back in entryLevels as ",1,3,4,5,0,". The range 3-5 is expanded, and
    // the list is framed by commas and ends with 0.
    addReader({"--user", "uireader", "--read", "5", "--edit", "1", "--copy", "2", "--print", "3",
               "--levels", "1,3-5", "--points", "40", "--expires", "2099-12-31", "--display",
               "UI Reader"},
              "readpass1");
    // An expiry date in the past makes this account the expired case below.
    addReader({"--user", "uiold", "--expires", "2001-01-01"}, "readpass2");

    auto w = window(readerOptions());
    // The reader title is bookName followed by a version and the login suffix.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("测试书 V1.0.0.0-登录"));
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("Button3"))->isVisible()); // 帮助
    type(*w, "uireader", "readpass1");
    ASSERT_TRUE(login(*w)) << (asker.informed.empty() ? "" : asker.informed.back().toStdString());
    auto s = w->takeSession();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, online::LoginMode::reader);
    const online::Rights& r = s->rights();
    EXPECT_EQ(r.readLevel, 5);
    EXPECT_EQ(r.editLevel, 1);
    EXPECT_EQ(r.copyLevel, 2);
    EXPECT_EQ(r.printLevel, 3);
    EXPECT_EQ(r.entryLevels, ",1,3,4,5,0,");
    EXPECT_EQ(r.points, 40);
    EXPECT_EQ(r.displayName, "UI Reader");
    EXPECT_EQ(s->state.bookId, "authorbook");
    EXPECT_EQ(s->state.paths.bookFolderAddress(), stack_->bookAddress());
    // These keys match those written into the rights file by publishParameterPage.
    EXPECT_EQ(s->state.keys, (pack::Keys{21, 88}));
    EXPECT_EQ(lookupInstance(windowRegistryFile(folders()), stack_->bookAddress()),
              static_cast<long>(::getpid()));

    // Another copy (its own session cookies) finds the account in use until the first logs out.
    auto other = window(readerOptions());
    type(*other, "uireader", "readpass1");
    asker.informed.clear();
    EXPECT_FALSE(login(*other));
    ASSERT_EQ(asker.informed.size(), 1u);
    EXPECT_EQ(asker.informed[0], QStringLiteral("此用户名已经登录，不能再次登录!"));
    s->logout();
    EXPECT_TRUE(login(*other));

    // An expired account: the notice with the book's contact text.
    auto old = window(readerOptions());
    type(*old, "uiold", "readpass2");
    EXPECT_FALSE(login(*old));
    EXPECT_TRUE(old->noticeShown());
    EXPECT_EQ(old->noticeText(), QStringLiteral("用户名已经过期，请与作者联系!\nQQ 12345"));
}

TEST_F(LoginWindowStack, ALoginThatStopsAfterTheReplyLeavesNoSessionOnTheServer) {
    publishParameterPage();
    addReader({"--user", "uistop"}, "readpass3");
    // Without the book's parameter page the reader's set-up fails after the server said yes.
    const fs::path page = stack_->book() / "userlogin" / "qkwebpath.asp";
    const fs::path aside = stack_->book() / "userlogin" / "qkwebpath.asp.aside";
    // With the parameter page renamed, the server accepts the password but the reader's set-up
    // then fails.
    fs::rename(page, aside);
    auto w = window(readerOptions());
    type(*w, "uistop", "readpass3");
    asker.informed.clear();
    EXPECT_FALSE(login(*w));
    // Exactly one message is shown for the failed set-up.
    EXPECT_EQ(asker.informed.size(), 1u);
    EXPECT_EQ(w->takeSession(), nullptr);
    // The page is restored before the next login, which needs it.
    fs::rename(aside, page);

    // The session the reply opened was closed again: another copy is not refused as in use.
    auto other = window(readerOptions());
    type(*other, "uistop", "readpass3");
    ASSERT_TRUE(login(*other)) << lastMessage();
    other->takeSession()->logout();
}

// The fresh environment holds no saved password, so the preset name and password fill the fields.
TEST_F(LoginWindowStack, ReaderWithoutSavedPasswordGetsThePresetAccount) {
    LoginWindow::Options o = readerOptions();
    o.presetUser = "guest";
    o.presetPassword = "guestpw";
    auto w = window(o);
    EXPECT_EQ(edit(*w, "Edit1")->text(), QStringLiteral("guest"));
    EXPECT_EQ(edit(*w, "Edit2")->text(), QStringLiteral("guestpw"));
}

TEST_F(LoginWindowStack, ProxyPanelKeepsThePasswordInTheKeyringAndRefusesABadPort) {
    auto w = window(authorOptions());
    w->Button6Click();
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible());
    EXPECT_EQ(edit(*w, "Edit3")->text(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(edit(*w, "Edit4")->text(), QStringLiteral("80"));
    edit(*w, "Edit3")->setText(QStringLiteral("127.0.0.9"));
    // A port that is not a number makes Button4 refuse to save. It shows one message, writes no
    // qkProxy.ini and leaves the panel open.
    edit(*w, "Edit4")->setText(QStringLiteral("abc"));
    edit(*w, "Edit5")->setText(QStringLiteral("proxyuser"));
    edit(*w, "Edit6")->setText(QStringLiteral("proxysecret"));
    w->Button4Click();
    ASSERT_EQ(asker.informed.size(), 1u);
    EXPECT_EQ(
        asker.informed[0],
        QStringLiteral("保存配置文件失败，你的程序可能在不可写的磁盘上运行，请复制到硬盘运行!"));
    EXPECT_FALSE(std::filesystem::exists(env.home() / "qkProxy.ini"));
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible());

    // With a valid port, saving writes host and port to qkProxy.ini, closes the panel and applies
    // the proxy. The password goes only to the store under proxyPasswordKey.
    edit(*w, "Edit4")->setText(QStringLiteral("3128"));
    w->Button4Click();
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("Panel3"))->isVisible());
    const std::string ini = qktest::readBytes(env.home() / "qkProxy.ini");
    EXPECT_NE(ini.find("127.0.0.9"), std::string::npos);
    EXPECT_NE(ini.find("3128"), std::string::npos);
    EXPECT_EQ(ini.find("proxysecret"), std::string::npos);
    EXPECT_EQ(store.entries().at(proxyPasswordKey()), QStringLiteral("proxysecret"));
    EXPECT_EQ(w->proxy().host, "127.0.0.9");
    EXPECT_EQ(w->proxy().port, 3128);

    // The next start applies the stored proxy, its password from the keyring, and offers "设置".
    auto again = window(authorOptions());
    // The proxy password arrives from the store through the event loop, so the test waits for it.
    // Button6 stays offered because a stored proxy exists.
    ASSERT_TRUE(uitest::waitUntil([&] { return !again->proxy().password.empty(); }));
    EXPECT_EQ(again->proxy().host, "127.0.0.9");
    EXPECT_EQ(again->proxy().password, "proxysecret");
    EXPECT_TRUE(again->findChild<QPushButton*>(QStringLiteral("Button6"))->isVisible());
}

TEST_F(LoginWindowStack, ApplyForAnAccountOpensTheRegistrationPage) {
    std::vector<QUrl> opened;
    auto w = window(authorOptions());
    // The URL opener is replaced with a lambda that records the URL, so no browser is launched.
    // Authors go to the account service's usereg.asp; readers go to the book's
    // userlogin/usereg.asp. Both send softver and oem.
    w->setUrlOpener([&opened](const QUrl& url) { opened.push_back(url); });
    w->Label6Click();
    auto r = window(readerOptions());
    r->setUrlOpener([&opened](const QUrl& url) { opened.push_back(url); });
    r->Label6Click();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString().toStdString(),
              stack_->base() + "account/usereg.asp?softver=2.4.3&oem=0");
    EXPECT_EQ(opened[1].toString().toStdString(),
              stack_->bookAddress() + "userlogin/usereg.asp?softver=2.4.3&oem=0");
}

TEST_F(LoginWindowStack, ScreenshotOfTheLoginWindow) {
    auto w = window(authorOptions());
    edit(*w, "Edit1")->setText(QStringLiteral("author"));
    const QPixmap picture = w->grab();
    ASSERT_FALSE(picture.isNull());
    // The picture goes to QKBOOK_SCREENSHOT_DIR when that variable is set, and to the temporary
    // root otherwise. A non-empty file is required.
    const QByteArray dir = qgetenv("QKBOOK_SCREENSHOT_DIR");
    const std::filesystem::path file =
        (dir.isEmpty() ? env.root() : std::filesystem::path(dir.toStdString())) / "login.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

} // namespace
} // namespace qk::ui
