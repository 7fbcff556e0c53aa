// The program's start at the login window against the real local stack (PHP pages and
// pyftpdlib): the main window appears after the login with the user and the rights, refusals
// keep it hidden, closing the login window ends the program, an author with an own server gets
// the server panel, and the logout reaches the server at the end.
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/login.h"
#include "online/login_support.h"
#include "online/paths_in_force.h"
#include "online/upload/publisher.h"
#include "program_start_fixture.h"
#include "publish_book_fixture.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/instance_registry.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/drop/drop_window.h"
#include "ui/login/login_window.h"
#include "ui/login/online_session.h"
#include "ui/main/main_window.h"
#include "ui/server/server_panel.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace qk::ui {
namespace {

// A book folder whose catalog holds the given top-level entries.
void makeBook(const fs::path& folder, std::initializer_list<const char*> names) {
    fs::create_directories(folder);
    catalog::CatalogBook book;
    for (const char* n : names) {
        catalog::EntryRecord rec;
        rec.setEntryId(std::string("id") + n);
        book.tree.insert(nullptr, catalog::Attach::Add, gbk::fromUtf8(n), rec);
    }
    book.markChanged();
    ASSERT_TRUE(uitest::saveBookFolder(book, folder));
}

class LoginStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { stack_ = new qktest::LocalStack; }
    static void TearDownTestSuite() {
        delete stack_;
        stack_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(stack_->running()) << stack_->startError();
        // The account service of the local stack under test.
        ASSERT_TRUE(writeinifile(env.home() / "inifile.ini", "service", "address", service()));
    }
    void TearDown() override {
        if (app_ && finished_ && finished_->count() == 0) {
            app_->mainWindow()->close();
            uitest::waitUntil([&] { return finished_->count() > 0; });
        }
        app_.reset();
    }

    static std::string service() { return stack_->base() + "account/"; }

    QkbookApp& start(bool login = true) {
        QkbookApp::Options options;
        options.programFile = uitest::programPath().toStdString();
        options.login = login;
        app_ = std::make_unique<QkbookApp>(options);
        finished_ = std::make_unique<QSignalSpy>(app_.get(), &QkbookApp::finished);
        EXPECT_EQ(app_->start(), QkbookApp::Start::Running);
        return *app_;
    }
    MainWindow& main() { return *app_->mainWindow(); }
    LoginWindow& loginWindow() { return *main().loginWindow(); }

    // Types into the login window (the password is not to go into the user's keyring) and
    // clicks "登录"; waits for the worker.
    void logIn(const std::string& user, const std::string& password) {
        LoginWindow& w = loginWindow();
        w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::fromStdString(user));
        w.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QString::fromStdString(password));
        w.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        QPushButton* button = w.findChild<QPushButton*>(QStringLiteral("Button1"));
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(uitest::waitUntil([&] { return !w.busy(); }, 60000));
    }
    bool ended() {
        return uitest::waitUntil([&] { return finished_->count() > 0; });
    }

    // What the service answers a login of its own client (no cookies of the program's).
    static online::ReplyClass probe(const std::string& user, const std::string& password) {
        auto http = online::makeCurlHttpClient();
        std::string logout;
        const std::string reply =
            online::getweblinkstr(*http, online::serviceLoginAddress(service()), user, password,
                                  online::LoginMode::author, &logout);
        const online::ReplyClass c = online::classifyLoginReply(reply);
        if (c == online::ReplyClass::success) online::sendLogout(*http, logout);
        return c;
    }

    // Pictures to look at, when QKBOOK_SCREENSHOT_DIR names a folder for them.
    static void keepPicture(QWidget& w, const char* name) {
        const QByteArray dir = qgetenv("QKBOOK_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        const fs::path file = fs::path(dir.toStdString()) / name;
        EXPECT_TRUE(w.grab().save(QString::fromStdString(file.string())));
    }

    QString statusText(const char* name) {
        auto* label = main().statusBar()->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    static qktest::LocalStack* stack_;
    qktest::TempEnv env;
    std::unique_ptr<QkbookApp> app_;
    std::unique_ptr<QSignalSpy> finished_;
};

qktest::LocalStack* LoginStartTest::stack_ = nullptr;

TEST_F(LoginStartTest, AuthorLogsInThenTheMainWindowShowsWithTheUserAndTheLogoutReachesTheServer) {
    const std::string user = stack_->cred("user"), password = stack_->cred("password");
    // The author's local copy of the book (home / user / book id; the service's book id is the
    // user id) opens with the login.
    makeBook(env.home() / user / user, {"一", "二"});
    start();
    ASSERT_NE(main().loginWindow(), nullptr);
    EXPECT_TRUE(main().loginPending());
    EXPECT_TRUE(loginWindow().isVisible());
    EXPECT_FALSE(main().isVisible());

    QSignalSpy loggedIn(&main(), &MainWindow::loggedIn);
    logIn(user, password);
    ASSERT_EQ(loggedIn.count(), 1) << loginWindow().noticeText().toStdString();
    EXPECT_FALSE(main().loginPending());
    EXPECT_TRUE(main().isVisible());
    EXPECT_FALSE(loginWindow().isVisible());

    // The session and what comes with it: the user, the rights, the status bar.
    ASSERT_NE(main().onlineSession(), nullptr);
    EXPECT_EQ(main().state().userName, user);
    EXPECT_EQ(statusText("StatusBar1User").toStdString().rfind(" 用户名:", 0), 0u);
    EXPECT_EQ(statusText("StatusBar1Expiry"), QStringLiteral(" 到期:未设期限"));
    const catalog::SessionRights rights = main().rightsInForce();
    EXPECT_FALSE(rights.readerMode);
    EXPECT_EQ(rights.readLevel, 255); // the service's authors read every entry
    EXPECT_EQ(rights.editLevel, 255);
    // The service supplies the server (useset 0): no server settings.
    auto* n38 = main().findChild<QAction*>(QStringLiteral("N38"));
    ASSERT_NE(n38, nullptr);
    EXPECT_FALSE(n38->isVisible());
    EXPECT_EQ(main().serverPanel(), nullptr);

    EXPECT_TRUE(main().state().catalogLoaded);
    EXPECT_EQ(main().state().bookId, user);
    ASSERT_NE(main().book(), nullptr);
    EXPECT_EQ(main().book()->tree.size(), 2u);
    keepPicture(main(), "main-after-login.png");

    // The service holds the session: another client is refused while the program runs.
    EXPECT_EQ(probe(user, password), online::ReplyClass::inUse);
    ASSERT_TRUE(lookupInstance(windowRegistryFile(main().folders()), user));
    const FolderSet folders = main().folders();

    main().close();
    ASSERT_TRUE(ended());
    // The logout went out at the end: the account can log in again, and the window registry
    // no longer names this copy.
    EXPECT_EQ(probe(user, password), online::ReplyClass::success);
    EXPECT_FALSE(lookupInstance(windowRegistryFile(folders), user));
}

TEST_F(LoginStartTest, RefusedLoginsKeepTheMainWindowHidden) {
    const std::string user = stack_->cred("user");
    start();
    struct Case {
        const char* name;
        std::string user, password;
    } cases[] = {
        {"wrong password", user, "wrong-pass"},
        {"unknown user", "nobody-here", "whatever1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notice of the refusal before lies over the login panel until it is clicked.
        if (loginWindow().noticeShown())
            QTest::mouseClick(loginWindow().findChild<QWidget*>(QStringLiteral("Panel2")),
                              Qt::LeftButton);
        logIn(c.user, c.password);
        EXPECT_TRUE(loginWindow().noticeShown());
        EXPECT_EQ(loginWindow().noticeText(), QStringLiteral("用户名或密码错误，请重新输入!"));
        EXPECT_TRUE(main().loginPending());
        EXPECT_FALSE(main().isVisible());
        EXPECT_EQ(main().onlineSession(), nullptr);
        EXPECT_TRUE(loginWindow().isVisible());
    }
    // Nothing was left open on the server.
    EXPECT_EQ(probe(user, stack_->cred("password")), online::ReplyClass::success);
}

TEST_F(LoginStartTest, ClosingTheLoginWindowOrEndingTheProgramBeforeTheLoginEndsCleanly) {
    enum class End { closeIdle, closeWhileLoggingIn, terminateWhileLoggingIn };
    for (End how : {End::closeIdle, End::closeWhileLoggingIn, End::terminateWhileLoggingIn}) {
        SCOPED_TRACE(static_cast<int>(how));
        start();
        QSignalSpy loggedIn(&main(), &MainWindow::loggedIn);
        if (how != End::closeIdle) {
            LoginWindow& w = loginWindow();
            w.findChild<QLineEdit*>(QStringLiteral("Edit1"))
                ->setText(QString::fromStdString(stack_->cred("user")));
            w.findChild<QLineEdit*>(QStringLiteral("Edit2"))
                ->setText(QString::fromStdString(stack_->cred("password")));
            w.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
            w.Button1Click();
            ASSERT_TRUE(w.busy());
        }
        if (how == End::terminateWhileLoggingIn)
            app_->dropWindow()->close(); // what a termination signal does
        else
            loginWindow().close();
        ASSERT_TRUE(ended());
        EXPECT_FALSE(main().isVisible());
        EXPECT_EQ(loggedIn.count(), 0);
        EXPECT_FALSE(loginWindow().busy());
        // Whether the request was cut off or went through, no session is left on the server.
        EXPECT_EQ(probe(stack_->cred("user"), stack_->cred("password")),
                  online::ReplyClass::success);
        app_.reset();
    }
}

TEST_F(LoginStartTest, AuthorWithAnOwnServerGetsTheRequiredServerPanelAndItsMenuItem) {
    const std::string user = "ownserver1", password = "own-pass-1";
    std::string out;
    ASSERT_EQ(stack_->accountTool({"author", "add", "--site", stack_->site().string(), "--user",
                                   user, "--password-stdin", "--useset", "1", "--softname", "书坊",
                                   "--form7show", "收集箱"},
                                  password + "\n", &out),
              0)
        << out;
    start();
    uitest::BoxAnswerer boxes;
    QSignalSpy loggedIn(&main(), &MainWindow::loggedIn);
    logIn(user, password);
    ASSERT_EQ(loggedIn.count(), 1);

    // The account's own names for the program and the drop window.
    EXPECT_EQ(main().windowTitle(), QStringLiteral("书坊 2.4.3"));
    EXPECT_EQ(app_->dropWindow()->windowTitle(), QStringLiteral("收集箱"));

    // No configuration yet: the panel is up and the work area waits for it.
    ServerPanel* panel = main().serverPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->required());
    EXPECT_FALSE(main().findChild<QSplitter*>(QStringLiteral("Splitter1"))->isEnabled());
    auto* n38 = main().findChild<QAction*>(QStringLiteral("N38"));
    ASSERT_NE(n38, nullptr);
    EXPECT_TRUE(n38->isVisible());
    EXPECT_EQ(n38->text(), QStringLiteral("服务器设置"));
    ASSERT_TRUE(uitest::waitUntil([&] { return !boxes.seen().empty(); }));
    EXPECT_EQ(boxes.seen().front().text,
              QStringLiteral("需要进行配置后或导入配置文件后，才能使用!"));

    keepPicture(*panel, "server-panel-required.png");

    // The menu item while the panel is required brings it forward and keeps it required.
    n38->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->required());
    EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("Edit39"))->text(),
              QStringLiteral("wwwroot/book"));

    // Closing the panel without a configuration ends the program, logged out.
    panel->close();
    ASSERT_TRUE(ended());
    EXPECT_EQ(boxes.seen().back().text, QStringLiteral("需要配置后，才可使用!"));
    EXPECT_EQ(probe(user, password), online::ReplyClass::success);
}

// Confirming a server whose book folder holds a published book adopts that book: its
// catalog comes from the server into the author's folder for it, and the book opens.
TEST_F(LoginStartTest, ConfirmedServerBringsTheCatalogPublishedThere) {
    const std::string user = "ownserver2", password = "own-pass-2";
    std::string out;
    ASSERT_EQ(stack_->accountTool({"author", "add", "--site", stack_->site().string(), "--user",
                                   user, "--password-stdin", "--useset", "1"},
                                  password + "\n", &out),
              0)
        << out;
    start();
    uitest::BoxAnswerer boxes;
    QSignalSpy loggedIn(&main(), &MainWindow::loggedIn);
    logIn(user, password);
    ASSERT_EQ(loggedIn.count(), 1);
    ServerPanel* panel = main().serverPanel();
    ASSERT_NE(panel, nullptr);

    // The folder holds a book of two entries, published with the account's keys.
    const pack::Keys keys = main().onlineSession()->state.keys;
    qktest::AuthorBook book(env.root() / "published", keys);
    const fs::path src = env.root() / "src";
    for (const char* n : {"a", "b"}) {
        qktest::writeBytes(src / (std::string(n) + ".pdf"),
                           "%PDF-1.4 " + std::string(n) + "\n%%EOF\n");
        ASSERT_TRUE(book.addFile(n, src / (std::string(n) + ".pdf")));
    }
    ASSERT_TRUE(book.save());
    online::ServerState state;
    state.paths = online::webpathcl(stack_->webHost(), "books/author/", "books/author/");
    state.userId = user;
    state.bookId = "shared1";
    state.keys = keys;
    state.homeFolder = env.root() / "pubhome";
    auto ftp = online::makeCurlFtpConnection();
    ftp->setSettings(stack_->ftpSettings());
    online::PublishBook pb = book.publishBook(env.root() / "pubhome", env.root() / "pubtmp");
    pb.params.bookid = "shared1";
    pb.params.keys = keys;
    book.book.notUploaded = true;
    online::UploadPanel uploadPanel;
    ASSERT_TRUE(online::Publisher(*ftp, state, pb, uploadPanel).upalldata().status);

    auto edit = [&](const char* name) {
        return panel->findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    edit("Edit38")->setText(QString::fromStdString(stack_->webHost()));
    edit("Edit39")->setText(QStringLiteral("books/author"));
    edit("Edit40")->setText(QStringLiteral("books/author"));
    edit("Edit41")->setText(QString::fromStdString(stack_->cred("ftpuser")));
    edit("Edit42")->setText(QString::fromStdString(stack_->cred("ftppassword")));
    edit("Edit43")->setText(QString::number(stack_->ftpPort()));
    panel->Button38Click();
    ASSERT_TRUE(uitest::waitUntil([&] { return !panel->busy(); }, 60000));
    ASSERT_TRUE(
        uitest::waitUntil([&] { return main().book() && main().book()->tree.size() == 2u; }, 30000))
        << (boxes.seen().empty() ? std::string() : boxes.seen().back().text.toStdString());
    EXPECT_EQ(main().onlineSession()->state.bookId, "shared1");
    EXPECT_EQ(main().session()->folder().filename(), "shared1");
    EXPECT_TRUE(main().findChild<QSplitter*>(QStringLiteral("Splitter1"))->isEnabled());
}

TEST_F(LoginStartTest, AuthorModeVersionCheckPointsToANewerProgramOrEndsTheProgram) {
    // The maker's update script (the service's) announces a newer program.
    auto announce = [](const std::string& path) {
        const std::vector<std::pair<std::string, std::string>> settings{
            {"softver", path.empty() ? "" : "9.9"}, {"softpath", path}};
        for (const auto& [key, value] : settings) {
            std::string out;
            EXPECT_EQ(
                stack_->accountTool(
                    {"service", "set", "--site", stack_->site().string(), key, value}, {}, &out),
                0)
                << out;
        }
    };
    // The other tests of the suite share the service: it announces nothing after this one.
    struct Quiet {
        std::function<void(const std::string&)> announce;
        ~Quiet() { announce(""); }
    } quiet{announce};
    struct Case {
        std::string softpath; // as the service keeps it (UTF-8; it answers in GBK)
        QString message;
        bool ends;
    };
    const fs::path stamp = env.config() / "qkbook" / "QKwebset" / "inifile.ini";
    const Case cases[] = {
        // A download for the author's own program is pointed to, never run.
        {"http://127.0.0.1:1/qkbook-9.9.exe",
         QStringLiteral("检测到有新版本，请下载升级使用，谢谢"), false},
        {"强制http://127.0.0.1:1/must.htm",
         QStringLiteral("检测到有新版本，请下载升级后才能使用，谢谢"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.softpath);
        announce(c.softpath);
        fs::remove(stamp); // the stamp of the run before
        uitest::BoxAnswerer boxes(QMessageBox::Ok);
        std::vector<QUrl> opened;
        QkbookApp::Options options;
        options.programFile = uitest::programPath().toStdString();
        options.login = true;
        app_ = std::make_unique<QkbookApp>(options);
        finished_ = std::make_unique<QSignalSpy>(app_.get(), &QkbookApp::finished);
        ASSERT_EQ(app_->start(), QkbookApp::Start::Running);
        // The check's answer is carried out from the event loop, after this.
        main().programArea()->setUrlOpener([&opened](const QUrl& u) { opened.push_back(u); });
        ASSERT_TRUE(uitest::waitUntil([&] { return !boxes.seen().empty(); }));
        EXPECT_EQ(boxes.seen().front().text, c.message);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].toString().endsWith(c.ends ? "must.htm" : "qkbook-9.9.exe"));
        if (c.ends) {
            EXPECT_TRUE(ended());
        } else {
            EXPECT_EQ(finished_->count(), 0);
            // The login goes on, and the next start within 14.4 minutes asks no more.
            EXPECT_TRUE(loginWindow().isVisible());
            EXPECT_NE(readinifile(stamp, "softup", "uptime"), "");
            main().close();
            ASSERT_TRUE(ended());
        }
        app_.reset();
    }
}

TEST_F(LoginStartTest, HelpOpensTheHelpBookFromTheSettingOrBesideTheService) {
    struct Case {
        const char* name;
        std::string setting, expected;
    } cases[] = {
        {"beside the service", "", stack_->base() + "help/"},
        {"setting", "http://127.0.0.1:9/manual/", "http://127.0.0.1:9/manual/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeinifile(env.home() / "inifile.ini", "service", "helpbook", c.setting));
        start();
        std::vector<QUrl> opened;
        main().setUrlOpener([&opened](const QUrl& url) { opened.push_back(url); });
        QPushButton* help = loginWindow().findChild<QPushButton*>(QStringLiteral("Button3"));
        ASSERT_TRUE(help->isVisible());
        QTest::mouseClick(help, Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].toString().toStdString(), c.expected);
        EXPECT_TRUE(main().loginPending()); // the login window stays
        main().close();
        ASSERT_TRUE(ended());
    }
}

TEST_F(LoginStartTest, LocalWorkHasNoLoginAndFullRights) {
    start(false);
    EXPECT_EQ(main().loginWindow(), nullptr);
    EXPECT_FALSE(main().loginPending());
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(main().onlineSession(), nullptr);
    const catalog::SessionRights rights = main().rightsInForce();
    EXPECT_EQ(rights.readLevel, 255);
    EXPECT_EQ(rights.editLevel, 255);
    EXPECT_FALSE(rights.readerMode);
}

TEST(ProgramOptions, TheCommandLineAsksForTheLoginUnlessLocal) {
    struct Case {
        QStringList args;
        bool login;
        QString book;
    } cases[] = {
        {{"qkbook"}, true, {}},
        {{"qkbook", "--local"}, false, {}},
        {{"qkbook", "--book", "/b", "--local"}, false, "/b"},
        {{"qkbook", "--screenshot", "/s.png"}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QkbookApp::Options o = QkbookApp::parseOptions(c.args, "/usr/bin/qkbook");
        EXPECT_EQ(o.login, c.login);
        EXPECT_EQ(o.bookFolder, c.book);
        EXPECT_TRUE(o.arguments.isEmpty());
    }
}

TEST(ProgramStartProcess, TheScreenshotOfAFreshStartIsTheLoginWindow) {
    qktest::TempEnv env;
    const QString shot = QString::fromStdString((env.root() / "login.png").string());
    QProcess p;
    p.setProcessEnvironment(uitest::processEnvironment(env));
    p.start(uitest::programPath(), {"--screenshot", shot});
    ASSERT_TRUE(p.waitForStarted(20000));
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    // The login window's fixed size, not the main window's.
    EXPECT_LT(picture.width(), 500);
    EXPECT_LT(picture.height(), 400);
}

} // namespace
} // namespace qk::ui
