// The server panel (Panel17) against the real local stack, offscreen.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "local_stack.h"
#include "online/confirm_server.h"
#include "online/curl_transport.h"
#include "temp_env.h"
#include "ui/login/login_asker.h"
#include "ui/login/online_session.h"
#include "ui/server/server_panel.h"
#include "ui_test_support.h"

namespace qk::ui {
namespace {

// Drives ServerPanel offscreen against one qktest::LocalStack that every test in the suite shares;
// it is created in SetUpTestSuite and deleted in TearDownTestSuite. Each test gets a fresh
// temporary folder, an author-mode OnlineSession with curl FTP and HTTP clients, and a panel that
// reports through RecordingAsker, which keeps each informed text and answers no to every yes/no
// question. fill copies the stack's host, credentials and port into the panel's edits. confirm
// starts the check, which must run off the UI thread, and waits until the panel is idle. Tests
// then check the recorded messages, the emitted signals, the session state and the files on disk.
class RecordingAsker : public LoginAsker {
public:
    void inform(const QString& text) override { informed.push_back(text); }
    bool askYesNo(const QString&) override { return false; }
    std::vector<QString> informed;
};

// Keeps only the permission bits, so results compare directly with 0600. A file that stat cannot
// read yields 0, which fails any mode check instead of throwing.
unsigned modeOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

class ServerPanelStack : public ::testing::Test {
protected:
    // A single stack serves the whole suite, so the servers start once rather than once per test.
    static void SetUpTestSuite() { stack_ = new qktest::LocalStack; }
    static void TearDownTestSuite() {
        delete stack_;
        stack_ = nullptr;
    }
    void SetUp() override {
        // If the stack failed to start, each test stops here with the start error instead of
        // failing later on a network step.
        ASSERT_TRUE(stack_->running()) << stack_->startError();
        // Every session field is set before the panel is built, because the panel takes the
        // session at construction.
        session.mode = online::LoginMode::author;
        session.state.userId = "author";
        session.state.bookId = "author";
        session.state.keys = {9, 77};
        session.state.homeFolder = dir.path() / "home";
        session.state.settingsFolder = dir.path() / "QKwebset" / "author";
        std::filesystem::create_directories(session.state.homeFolder);
        std::filesystem::create_directories(session.state.settingsFolder);
        // Real curl transports, so each step of the panel reaches the local servers.
        session.work = online::makeCurlFtpConnection();
        session.http = online::makeCurlHttpClient();
        panel = std::make_unique<ServerPanel>(session, &asker);
    }
    // Widgets are found by object name. A name the panel lacks gives nullptr, and the test crashes
    // at the next call.
    QLineEdit* edit(const char* name) const {
        return panel->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // Only the two paths vary between tests. The address, user, password and port come from the
    // running stack, and Edit44 gets the same 50 that the panel shows by default.
    void fill(const std::string& ftpPath, const std::string& httpPath) {
        edit("Edit38")->setText(QString::fromStdString(stack_->webHost()));
        edit("Edit39")->setText(QString::fromStdString(ftpPath));
        edit("Edit40")->setText(QString::fromStdString(httpPath));
        edit("Edit41")->setText(QString::fromStdString(stack_->cred("ftpuser")));
        edit("Edit42")->setText(QString::fromStdString(stack_->cred("ftppassword")));
        edit("Edit43")->setText(QString::number(stack_->ftpPort()));
        edit("Edit44")->setText(QStringLiteral("50"));
    }
    void confirm() {
        panel->Button38Click();
        // The panel is still busy right after the click, which shows the check runs
        // asynchronously. waitUntil then polls for up to 60000 ms.
        EXPECT_TRUE(panel->busy()); // off the UI thread
        ASSERT_TRUE(uitest::waitUntil([this] { return !panel->busy(); }, 60000));
        // Lets events queued just before busy cleared run before the caller asserts on their
        // results.
        QTest::qWait(20); // the last queued steps
    }

    static qktest::LocalStack* stack_;
    // One temporary folder per test, holding the home and settings folders that SetUp creates.
    qktest::TempDir dir;
    OnlineSession session;
    RecordingAsker asker;
    // Declared last, so it is destroyed first, before the asker and session it refers to.
    std::unique_ptr<ServerPanel> panel;
};

qktest::LocalStack* ServerPanelStack::stack_ = nullptr;

TEST_F(ServerPanelStack, ConfirmsAConfigurationAgainstTheServerPrintingEachStep) {
    // Opening with true shows the defaults: an FTP path, an HTTP path, port 21, 50, and an empty
    // password.
    panel->N38Click(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(edit("Edit39")->text(), QStringLiteral("wwwroot/book"));
    EXPECT_EQ(edit("Edit40")->text(), QStringLiteral("book"));
    EXPECT_EQ(edit("Edit43")->text(), QStringLiteral("21"));
    EXPECT_EQ(edit("Edit44")->text(), QStringLiteral("50"));
    EXPECT_TRUE(edit("Edit42")->text().isEmpty());

    int confirmed = 0, changed = 0;
    QObject::connect(panel.get(), &ServerPanel::confirmed, [&] { ++confirmed; });
    QObject::connect(panel.get(), &ServerPanel::serverChanged, [&] { ++changed; });
    // The HTTP path "books/author" lies inside the FTP path "/books/author/", which the refusal
    // cases show is required.
    fill("/books/author/", "books/author");
    confirm();
    ASSERT_EQ(asker.informed.size(), 1u);
    EXPECT_EQ(asker.informed[0].toStdString(), online::kConfirmedMessage);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(changed, 1); // from no FTP path to this one: the catalog comes from the server
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->required());
    // Each step was printed with its number as it started, in order.
    const QString log = panel->stepLog();
    // Each step number is followed by two spaces in the log. Only the order of 12 before 22 is
    // checked.
    for (const char* step : {"12  ", "13  ", "17  ", "22  ", "35  "})
        EXPECT_TRUE(log.contains(QString::fromLatin1(step))) << step << "\n" << log.toStdString();
    EXPECT_LT(log.indexOf(QStringLiteral("12  ")), log.indexOf(QStringLiteral("22  ")));
    // The test page went up and came back; the configuration is in force and stored privately.
    EXPECT_TRUE(std::filesystem::exists(stack_->book() / "data" / "qktest.asp"));
    EXPECT_EQ(session.state.paths.bookFolderAddress(), stack_->bookAddress());
    EXPECT_EQ(session.state.record.ftpPath, "books/author");
    EXPECT_TRUE(session.work->connected());
    ASSERT_FALSE(panel->configFile().empty());
    // The stored configuration is readable only by its owner.
    EXPECT_EQ(modeOf(panel->configFile()), 0600u);

    // Export: a private copy with ".pz" added.
    const auto exported = dir.path() / "backup";
    // Replaces the file dialog. Export asks with save set to true and gets a path without an
    // extension.
    panel->setFileChooser([&](bool save) {
        EXPECT_TRUE(save);
        return QString::fromStdString(exported.string());
    });
    panel->Button48Click();
    // The panel appends ".pz" to the chosen name.
    const auto pz = dir.path() / "backup.pz";
    ASSERT_TRUE(std::filesystem::exists(pz));
    EXPECT_EQ(modeOf(pz), 0600u);
    // The export is a byte-for-byte copy of the configuration file.
    EXPECT_EQ(qktest::readBytes(pz), qktest::readBytes(panel->configFile()));

    // Import into a fresh state: the configuration comes back in force.
    std::filesystem::remove(panel->configFile());
    session.state.record = {};
    session.state.paths = {};
    panel->N38Click(true);
    panel->setFileChooser([&](bool save) {
        EXPECT_FALSE(save);
        return QString::fromStdString(pz.string());
    });
    panel->Button52Click();
    // The import counts as a second confirmation and a second server change.
    EXPECT_EQ(confirmed, 2);
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(session.state.record.webAddress, stack_->webHost());
    EXPECT_EQ(session.state.paths.bookFolderAddress(), stack_->bookAddress());
    EXPECT_TRUE(std::filesystem::exists(panel->configFile()));
}

TEST_F(ServerPanelStack, RefusedConfigurationsKeepThePanelOpenWithTheirMessage) {
    struct Case {
        const char* what;
        std::string address, ftpPath, httpPath, password;
        // Compared as a prefix: rfind with position 0 equals 0 only when the message starts with
        // it.
        std::string message; // the start of the message
    };
    const std::vector<Case> cases{
        {"no address", "  ", "books/author", "books/author", "", "服务器名不能为空!"},
        {"no http path", stack_->webHost(), "books/author", " ", "", "路径不能为空!"},
        {"http path outside", stack_->webHost(), "books/author", "pub", "",
         "http路径要包含在ftp路径中!"},
        {"wrong ftp password", stack_->webHost(), "books/author", "books/author", "wrong-one",
         "网络连接失败!可能是配置不正确!12"},
    };
    // The same panel is reopened for each case, and the asker is cleared so each case sees exactly
    // one message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asker.informed.clear();
        panel->N38Click(true);
        fill(c.ftpPath, c.httpPath);
        // Set after fill, so the blank address "  " replaces the stack's host.
        edit("Edit38")->setText(QString::fromStdString(c.address));
        // An empty password leaves the stack's real password in place.
        if (!c.password.empty()) edit("Edit42")->setText(QString::fromStdString(c.password));
        confirm();
        ASSERT_EQ(asker.informed.size(), 1u);
        EXPECT_EQ(asker.informed[0].toStdString().rfind(c.message, 0), 0u)
            << asker.informed[0].toStdString();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(panel->required());
        // A refused configuration writes no configuration file.
        EXPECT_FALSE(std::filesystem::exists(panel->configFile()));
    }
}

TEST_F(ServerPanelStack, ClosingWhileAConfigurationIsRequiredEndsTheProgram) {
    int closeRequests = 0;
    QObject::connect(panel.get(), &ServerPanel::closeProgramRequested, [&] { ++closeRequests; });
    // When opened with false, closing neither asks to end the program nor shows a message.
    panel->N38Click(false);
    panel->Button47Click();
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(asker.informed.empty());

    panel->N38Click(true);
    // When opened with true, closing emits closeProgramRequested once and explains why.
    panel->Button47Click();
    EXPECT_EQ(closeRequests, 1);
    ASSERT_EQ(asker.informed.size(), 1u);
    EXPECT_EQ(asker.informed[0], QStringLiteral("需要配置后，才可使用!"));

    // Import cancelled with no configuration file: the program cannot go on either.
    asker.informed.clear();
    panel->N38Click(true);
    // An empty QString stands for a cancelled file dialog.
    panel->setFileChooser([](bool) { return QString(); });
    panel->Button52Click();
    EXPECT_EQ(closeRequests, 2);
    ASSERT_EQ(asker.informed.size(), 1u);
    EXPECT_EQ(asker.informed[0], QStringLiteral("需要导入配置文件后，才可使用!"));
}

TEST_F(ServerPanelStack, RootFolderListAndPassiveMode) {
    panel->N38Click(false);
    // An empty FTP path, so the listing starts at the server's root.
    fill("", "books/author");
    panel->Button32Click();
    ASSERT_TRUE(uitest::waitUntil([this] { return !panel->busy(); }, 60000));
    // The streamed message is evaluated only when the assertion fails, which means the vector is
    // not empty.
    ASSERT_TRUE(asker.informed.empty()) << asker.informed[0].toStdString();
    auto* list = panel->findChild<QListWidget*>(QStringLiteral("ListBox3"));
    ASSERT_TRUE(list->isVisible());
    const auto found = list->findItems(QStringLiteral("books"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    // Double-clicking "books" writes "books/" into the FTP path and hides the list.
    panel->ListBox3DblClick(list->row(found[0]));
    EXPECT_EQ(edit("Edit39")->text(), QStringLiteral("books/"));
    EXPECT_FALSE(list->isVisible());

    // A marker file in the home folder mirrors the passive checkbox. Reopening the panel reads it
    // back as checked.
    const auto marker = session.state.homeFolder / "passive";
    panel->CheckBox41Click(true);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_TRUE(session.work->settings().passive);
    panel->N38Click(false);
    EXPECT_TRUE(panel->findChild<QCheckBox*>(QStringLiteral("CheckBox41"))->isChecked());
    panel->CheckBox41Click(false);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(session.work->settings().passive);
}

} // namespace
} // namespace qk::ui
