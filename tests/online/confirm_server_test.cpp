/*
 * Tests confirmServer against a FakeFtp test connection, a separate working FakeFtp and a FakeWeb,
 * with a Recorder as observer. A confirmation must create the book folders, pick a new book id or
 * adopt the server's, save the configuration and report numbered steps. On failure it reports the
 * step number in its message, leaves no configuration file and does not touch the working
 * connection. The same file also checks createwebdir, listRootFolders and the passive-mode marker.
 */
#include "online/confirm_server.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "online/config_file.h"
#include "online/param_text.h"
#include "online/remote_folders.h"
#include "temp_env.h"

namespace qk::online {
namespace {

// Keeps each reported step number in order and counts the other observer calls.
struct Recorder : ConfirmObserver {
    std::vector<int> steps;
    int prepared = 0, changed = 0, applied = 0;
    void step(int n, std::string_view) override { steps.push_back(n); }
    void prepareLocalFolders() override { ++prepared; }
    void serverChanged() override { ++changed; }
    void applyBookSettings(const std::filesystem::path&, const std::filesystem::path&) override {
        ++applied;
    }
};

class ConfirmTest : public ::testing::Test {
protected:
    ConfirmTest() : web(testFtp, "http://h/", "wwwroot/") {
        // Only the root and wwwroot exist. The site root must already exist, and everything below
        // it is created.
        testFtp.dirs = {"", "wwwroot"};
        state.userId = "author";
        state.settingsFolder = dir.path() / "settings";
        configFile = dir.path() / "settings" / "webauthor";
        // The seven form fields. The FTP path wwwroot/book/ lies under the existing wwwroot.
        input.form = {"ftp://h/", "wwwroot/book/", "book", "u", "pw", "21", "abc"};
    }
    ConfirmResult run() {
        return confirmServer(input, state, testFtp, workFtp, web, configFile, &rec);
    }

    qktest::TempDir dir;
    qktest::FakeFtp testFtp, workFtp;
    qktest::FakeWeb web;
    ServerState state;
    std::filesystem::path configFile;
    ConfirmInput input;
    Recorder rec;
};

TEST_F(ConfirmTest, FirstConfigurationMakesFoldersAndABookId) {
    ConfirmResult r = run();
    ASSERT_EQ(r.outcome, ConfirmResult::Outcome::confirmed) << r.message;
    EXPECT_EQ(r.message, kConfirmedMessage);
    EXPECT_EQ(r.shown.webAddress, "h");
    EXPECT_EQ(r.testAddress, "http://h/book/data/qktest.asp");
    for (const char* d : {"wwwroot/book", "wwwroot/book/data", "wwwroot/book/setini",
                          "wwwroot/book/softupdate", "wwwroot/book/userlogin"})
        EXPECT_EQ(testFtp.dirs.count(d), 1u) << d;
    EXPECT_TRUE(r.newBookId);
    EXPECT_EQ(state.bookId.rfind("author", 0), 0u);
    // A generated id is the user id "author" (6 characters) followed by 17 more characters.
    EXPECT_EQ(state.bookId.size(), 6u + 17u);
    EXPECT_EQ(state.record.bookId, state.bookId);
    EXPECT_EQ(state.paths.ftpDataPath, "wwwroot/book/data/");
    EXPECT_EQ(state.spaceLimitMb, 0);
    EXPECT_EQ(workFtp.settings().host, "h");
    EXPECT_TRUE(r.ftpPathChanged);
    EXPECT_EQ(rec.changed, 1);
    EXPECT_EQ(rec.prepared, 1);
    ServerConfig stored;
    ASSERT_TRUE(readConfigFile(configFile, state.keys, stored));
    EXPECT_EQ(stored, state.record);
    // Steps are numbered in order within their ranges.
    ASSERT_FALSE(rec.steps.empty());
    EXPECT_EQ(rec.steps.front(), 12);
    for (std::size_t i = 1; i < rec.steps.size(); ++i)
        EXPECT_GT(rec.steps[i], rec.steps[i - 1]);

    // The same FTP path again keeps the book id and reloads nothing.
    std::string id = state.bookId;
    Recorder again;
    ConfirmResult r2 = confirmServer(input, state, testFtp, workFtp, web, configFile, &again);
    ASSERT_EQ(r2.outcome, ConfirmResult::Outcome::confirmed) << r2.message;
    EXPECT_EQ(state.bookId, id);
    EXPECT_FALSE(r2.ftpPathChanged);
    EXPECT_EQ(again.changed, 0);
}

TEST_F(ConfirmTest, AdoptsTheBookIdOfTheFolder) {
    // The server's qkwebpath.asp names book id other2025 in !=!-separated fields, so that id is
    // adopted. bookstart.zip is then stored as db/upset/bookstart1 in the settings folder, and
    // applyBookSettings is called once.
    web.overrides["http://h/book/userlogin/qkwebpath.asp"] = "<p>!=!bookid!=!other2025!=!</p>";
    web.overrides["http://h/book/iniset/bookstart.zip"] = "packed";
    ConfirmResult r = run();
    ASSERT_EQ(r.outcome, ConfirmResult::Outcome::confirmed) << r.message;
    EXPECT_TRUE(r.adoptedBookId);
    EXPECT_EQ(state.bookId, "other2025");
    EXPECT_EQ(rec.applied, 1);
    EXPECT_EQ(qktest::readBytes(state.settingsFolder / "db/upset/bookstart1"), "packed");
}

TEST_F(ConfirmTest, AnUnsafeBookIdFromTheServerIsNotAdopted) {
    // An id containing ".." is refused, and a new id is generated instead.
    web.overrides["http://h/book/userlogin/qkwebpath.asp"] = "!=!bookid!=!../../etc!=!";
    ConfirmResult r = run();
    ASSERT_EQ(r.outcome, ConfirmResult::Outcome::confirmed) << r.message;
    EXPECT_TRUE(r.newBookId);
    EXPECT_EQ(state.bookId.find(".."), std::string::npos);
}

TEST_F(ConfirmTest, SiteRootIsNeverCreated) {
    // With wwwroot absent the run fails, and confirmServer must not create it or save a
    // configuration.
    testFtp.dirs = {""};
    ConfirmResult r = run();
    EXPECT_EQ(r.outcome, ConfirmResult::Outcome::failed);
    EXPECT_EQ(r.message, "ftp路径设置不对2!");
    EXPECT_EQ(testFtp.dirs.count("wwwroot"), 0u);
    EXPECT_FALSE(std::filesystem::exists(configFile));
}

// Each failing stage gives its own step: 12 for connect, 13 for creating folders, 22 for the web
// check. The message starts with a fixed text, then the step number and "\r".
TEST_F(ConfirmTest, FailuresCarryTheirStepNumber) {
    {
        testFtp.refuseConnect = true;
        ConfirmResult r = run();
        EXPECT_EQ(r.step, 12);
        EXPECT_EQ(r.message.rfind("网络连接失败!可能是配置不正确!12\r", 0), 0u) << r.message;
        testFtp.refuseConnect = false;
    }
    {
        testFtp.refuseMkdir = true;
        ConfirmResult r = run();
        EXPECT_EQ(r.step, 13);
        EXPECT_EQ(r.message.rfind("网络连接失败!可能是配置不正确!13\r", 0), 0u) << r.message;
        testFtp.refuseMkdir = false;
    }
    {
        // The web server does not serve the folder.
        qktest::FakeWeb nowhere(testFtp, "http://elsewhere/");
        ConfirmResult r = confirmServer(input, state, testFtp, workFtp, nowhere, configFile, &rec);
        EXPECT_EQ(r.step, 22);
        EXPECT_EQ(r.message.rfind("该服务器没有配置web功能2，请先进行配置!!22\r"
                                  "http://h/book/data/qktest.asp\r",
                                  0),
                  0u)
            << r.message;
    }
    EXPECT_FALSE(std::filesystem::exists(configFile));
    // After all three failures, nothing was logged on the working connection.
    EXPECT_TRUE(workFtp.log.empty()); // the working connection was never touched
}

TEST_F(ConfirmTest, WrongWebnameAndShortReplies) {
    // A qktest.asp reply with a different webname fails at step 23. The message is followed by a
    // newline, the host "h", two spaces and the start of the reply.
    web.overrides["http://h/book/data/qktest.asp"] = "!=!webname!=!other!=!more";
    ConfirmResult r = run();
    EXPECT_EQ(r.outcome, ConfirmResult::Outcome::failed);
    EXPECT_EQ(r.message.rfind("该服务器没有配置web功能1，请先进行配置!23\nh  !=!webname", 0), 0u)
        << r.message;

    // A 10-character reply does not count as a failure: the outcome is closedUnchanged and still
    // no configuration is saved.
    web.overrides["http://h/book/data/qktest.asp"] = "0123456789";
    ConfirmResult s = run();
    EXPECT_EQ(s.outcome, ConfirmResult::Outcome::closedUnchanged);
    EXPECT_FALSE(std::filesystem::exists(configFile));
}

TEST(RemoteFolders, CreatewebdirSkipsFileNamesAndStopsAtTheSiteRoot) {
    qktest::FakeFtp ftp;
    ftp.dirs = {"", "wwwroot"};
    std::string err;
    // The last part "x.zip" contains a dot and is treated as a file name, so only the folders up
    // to data are made. The leading slash is accepted.
    EXPECT_EQ(createwebdir(ftp, "/wwwroot/book/data/x.zip", "wwwroot/", &err), "right1");
    EXPECT_EQ(ftp.dirs.count("wwwroot/book/data"), 1u);
    EXPECT_EQ(ftp.dirs.count("wwwroot/book/data/x.zip"), 0u);
    // The path lies under "site/", which does not exist. The call gives "error1" with no error
    // text and creates nothing.
    EXPECT_EQ(createwebdir(ftp, "site/book", "site/", &err), "error1");
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(ftp.dirs.count("site"), 0u);
    ftp.refuseMkdir = true;
    // A refused mkdir also gives "error1", but this time with error text.
    EXPECT_EQ(createwebdir(ftp, "other", "", &err), "error1");
    EXPECT_FALSE(err.empty());
}

TEST(RemoteFolders, RootListAndPassiveMarker) {
    qktest::FakeFtp work;
    work.dirs = {"", "a", "wwwroot", "z"};
    ServerConfig stored;
    stored.ftpUser = "stored-user";
    stored.ftpPassword = "stored-pw";
    std::vector<std::string> folders;
    int selected = -2;
    ASSERT_TRUE(
        listRootFolders(work, {"h:8631", "", "", "", "", "2121", ""}, stored, folders, selected));
    EXPECT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[static_cast<std::size_t>(selected)], "wwwroot");
    EXPECT_EQ(work.settings().host, "h");
    EXPECT_EQ(work.settings().user, "stored-user");
    EXPECT_EQ(work.settings().port, 2121);
    // A root with no folders and a refused connection each give their own message.
    work.dirs = {""};
    EXPECT_EQ(
        listRootFolders(work, {"h", "", "", "", "", "21", ""}, stored, folders, selected).message(),
        "没有根路径，设置的网址不对吧!");
    work.refuseConnect = true;
    EXPECT_EQ(
        listRootFolders(work, {"h", "", "", "", "", "21", ""}, stored, folders, selected).message(),
        "设置的网址，用户名，密码或端口不对");

    qktest::TempDir home;
    qktest::FakeFtp a, b;
    EXPECT_FALSE(ispassive(home.path()));
    // The marker is kept under the home folder. Each connection passed in gets the same passive
    // setting.
    ASSERT_TRUE(setPassiveMode(home.path(), true, {&a, &b}));
    EXPECT_TRUE(ispassive(home.path()));
    EXPECT_TRUE(a.settings().passive && b.settings().passive);
    ASSERT_TRUE(setPassiveMode(home.path(), false, {&a, &b}));
    EXPECT_FALSE(ispassive(home.path()));
    EXPECT_FALSE(a.settings().passive || b.settings().passive);
}

} // namespace
} // namespace qk::online
