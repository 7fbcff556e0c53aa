// Against the real local stack: PHP's built-in server with the site kit and pyftpdlib.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "local_stack.h"
#include "online/book_keys.h"
#include "online/config_file.h"
#include "online/confirm_server.h"
#include "online/curl_transport.h"
#include "online/login.h"
#include "online/login_setup.h"
#include "online/param_page.h"
#include "online/param_text.h"
#include "online/remote_folders.h"
#include "online/url_util.h"
#include "temp_env.h"

namespace qk::online {
namespace {

// Fixture for tests against the running local stack; each test gets its own LocalStack handle and
// a fresh temporary folder, and SetUp stops the test early when the stack is not up.
class OnlineStack : public ::testing::Test {
protected:
    void SetUp() override {
        // The stack's own start error is printed so a failed launch of the PHP or FTP server is
        // visible in the test log instead of a bare false.
        ASSERT_TRUE(stack.running()) << stack.startError();
        // An empty FTP password means the stack's credentials were not read, and every FTP step
        // below would fail for that reason.
        ASSERT_FALSE(stack.cred("ftppassword").empty());
    }
    // Copies the author FTP settings the stack reports and only switches passive mode, so one test
    // can run the same FTP steps in both modes.
    FtpSettings authorFtp(bool passive = true) const {
        FtpSettings s = stack.ftpSettings();
        s.passive = passive;
        return s;
    }
    std::string readerLogin() const { return readerLoginAddress(stack.bookAddress(), "author"); }
    // Runs the account tool as "reader add" for this book and passes the password on stdin with a
    // trailing newline; the caller's options are appended after the fixed ones. A non-zero exit
    // fails the test and prints the tool's output.
    void addReader(const std::vector<std::string>& extra, const std::string& password) {
        std::vector<std::string> args{"reader", "add", "--book", stack.book().string(),
                                      "--password-stdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string out;
        ASSERT_EQ(stack.accountTool(args, password + "\n", &out), 0) << out;
    }

    qktest::LocalStack stack;
    // A fresh temporary folder per test; the settings folders and downloaded files all go under
    // it.
    qktest::TempDir dir;
};

// Drives confirmServer end to end three times on the same ServerState: a first confirm, a repeat,
// and a move into a subfolder. A final run with a wrong password must fail.
TEST_F(OnlineStack, ConfirmServerConfigurationSendsTheTestPageUpAndBack) {
    auto test = makeCurlFtpConnection();
    auto work = makeCurlFtpConnection();
    auto http = makeCurlHttpClient();
    ServerState state;
    state.userId = "author";
    state.keys = {9, 77};
    // The settings folder does not exist yet; confirmServer writes the local copy of the test page
    // and the config file under it.
    state.settingsFolder = dir.path() / "QKwebset" / "author";
    std::filesystem::path config;
    // The config path is worked out before confirming so the test can check the file's permissions
    // afterwards.
    ASSERT_TRUE(configFilePath(state.settingsFolder, state.userId, config));
    ConfirmInput in;
    // The form fields are, in order: web host, FTP path, HTTP path, FTP user, FTP password, FTP
    // port and the space field.
    in.form = {stack.webHost(),
               "books/author/",
               "books/author",
               stack.cred("ftpuser"),
               stack.cred("ftppassword"),
               std::to_string(stack.ftpPort()),
               "50"};
    in.book.userid = "author";
    in.book.bookname = "Test book";

    ConfirmResult r = confirmServer(in, state, *test, *work, *http, config);
    ASSERT_EQ(r.outcome, ConfirmResult::Outcome::confirmed) << r.message;
    // The page on the server is the one written, byte for byte.
    std::string onDisk = qktest::readBytes(stack.book() / "data" / "qktest.asp");
    EXPECT_EQ(onDisk, qktest::readBytes(state.settingsFolder / "qktest.asp"));
    EXPECT_EQ(getparams(paramMarker("webname"), onDisk), stack.webHost());
    // Confirming creates these folders under the book folder on the server; the test reads them
    // straight from the stack's disk.
    for (const char* d : {"setini", "softupdate", "userlogin"})
        EXPECT_TRUE(std::filesystem::is_directory(stack.book() / d)) << d;
    EXPECT_TRUE(r.newBookId);
    // rfind with position 0 only matches at the start, so this checks that the new book id begins
    // with the user id.
    EXPECT_EQ(state.bookId.rfind("author", 0), 0u);
    EXPECT_EQ(state.paths.bookFolderAddress(), stack.bookAddress());
    // The work connection is left logged in after a successful confirm, ready for later transfers.
    EXPECT_TRUE(work->connected());
    struct stat st {};
    ASSERT_EQ(::stat(config.c_str(), &st), 0);
    // Only the owner's read and write bits may be set on the config file, since it holds the FTP
    // password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Confirming again keeps the book id; a folder with a parameter page gives its book id.
    std::string id = state.bookId;
    ConfirmResult again = confirmServer(in, state, *test, *work, *http, config);
    ASSERT_EQ(again.outcome, ConfirmResult::Outcome::confirmed) << again.message;
    EXPECT_EQ(state.bookId, id);
    // (inside the author's own folder: the FTP account reaches nothing else)
    qktest::writeBytes(stack.book() / "other" / "userlogin" / "qkwebpath.asp",
                       "<body>!=!bookid!=!someone2026!=!</body>");
    in.form.ftpPath = "books/author/other";
    in.form.httpPath = "books/author/other";
    ConfirmResult moved = confirmServer(in, state, *test, *work, *http, config);
    ASSERT_EQ(moved.outcome, ConfirmResult::Outcome::confirmed) << moved.message;
    // Both flags are reported because the FTP path differs from the previous confirm and an
    // existing id was found there.
    EXPECT_TRUE(moved.ftpPathChanged);
    EXPECT_TRUE(moved.adoptedBookId);
    EXPECT_EQ(state.bookId, "someone2026");

    // A wrong FTP password fails at the connection step with the server's refusal.
    in.form.ftpPassword = "wrong-password";
    ConfirmResult refused = confirmServer(in, state, *test, *work, *http, config);
    EXPECT_EQ(refused.outcome, ConfirmResult::Outcome::failed);
    EXPECT_EQ(refused.step, 12);
    EXPECT_NE(refused.message.find("cannot log in"), std::string::npos) << refused.message;
}

TEST_F(OnlineStack, AuthorLoginThroughTheAccountService) {
    auto http = makeCurlHttpClient();
    // The login address is the account service's page on the stack; author mode returns the
    // account's server settings along with the keys.
    LoginInput in{LoginMode::author,
                  stack.cred("user"),
                  stack.cred("password"),
                  {stack.base() + "account/login.asp"}};
    LoginResult r = logIn(in, *http);
    ASSERT_TRUE(r.ok()) << r.status.message() << " " << r.reply;
    // useset "0" means the service hands out the server, so webname, port, FTP user and data path
    // all come from the reply.
    EXPECT_EQ(r.account.useset, "0");
    EXPECT_EQ(r.account.webname, stack.webHost());
    EXPECT_EQ(r.account.webport, stack.ftpPort());
    EXPECT_EQ(r.account.ftpUser, stack.cred("ftpuser"));
    EXPECT_EQ(r.account.ftpPassword, stack.cred("ftppassword"));
    EXPECT_EQ(r.account.datapath, "books/author");
    EXPECT_GE(r.keys.pack, 0);
    EXPECT_LE(r.keys.unpack, 255);
    // The reply carries the unpack key only in disguised form under readdajm. The test disguises
    // the parsed keys again and compares; -1 is the fallback if readdajm is missing.
    EXPECT_EQ(disguiseUnpackKey(r.keys.pack, r.keys.unpack), getparamInt("readdajm", r.reply, -1));
    // The settings work for FTP.
    auto ftp = makeCurlFtpConnection();
    FtpSettings s = authorFtp();
    // The account's webname is a web address; ftpHostOf reduces it to the host the FTP connection
    // needs, and the port comes from the reply as well.
    s.host = ftpHostOf(r.account.webname);
    s.port = r.account.webport;
    ftp->setSettings(s);
    EXPECT_TRUE(ftp->connect(8000));
    // A wrong password is refused.
    LoginResult bad = logIn(
        {LoginMode::author, stack.cred("user"), "nottheone", {stack.base() + "account/login.asp"}},
        *http);
    EXPECT_EQ(bad.replyClass, ReplyClass::wrongCredentials);
}

TEST_F(OnlineStack, ReaderLoginsGoodWrongExpiredAndInUse) {
    // The "1,3-5" option is a list with a range; the login reply expands it, as the entryLevels
    // check below shows.
    addReader({"--user", "reader1", "--read", "5", "--edit", "1", "--copy", "2", "--print", "3",
               "--levels", "1,3-5", "--points", "40", "--expires", "2099-12-31", "--display",
               "Reader One"},
              "goodpass1");
    // This reader's expiry is already past, so its login must be classed as expired, not refused.
    addReader({"--user", "oldone", "--expires", "2001-01-01"}, "goodpass2");

    auto http = makeCurlHttpClient();
    LoginResult r = logIn({LoginMode::reader, "reader1", "goodpass1", {readerLogin()}}, *http);
    ASSERT_TRUE(r.ok()) << r.status.message() << " " << r.reply;
    EXPECT_EQ(r.rights.readLevel, 5);
    EXPECT_EQ(r.rights.editLevel, 1);
    EXPECT_EQ(r.rights.copyLevel, 2);
    EXPECT_EQ(r.rights.printLevel, 3);
    // "1,3-5" comes back as the delimited list ",1,3,4,5,0,": the range is expanded to 3, 4 and 5,
    // and a 0 is added at the end.
    EXPECT_EQ(r.rights.entryLevels, ",1,3,4,5,0,");
    EXPECT_EQ(r.rights.points, 40);
    EXPECT_EQ(r.rights.expiry, "2099-12-31");
    EXPECT_EQ(r.rights.displayName, "Reader One");
    // Read level 5 is within the reader's level 5 and entry level 4 is in the list, so access is
    // allowed. Asking for read level 6 fails on the read level. Read level 0 with entry level 2
    // fails because 2 is not in ",1,3,4,5,0,".
    EXPECT_EQ(canreaddata(r.rights, LoginMode::reader, 5, 4), ReadCheck::allowed);
    EXPECT_EQ(canreaddata(r.rights, LoginMode::reader, 6, 4), ReadCheck::belowReadLevel);
    EXPECT_EQ(canreaddata(r.rights, LoginMode::reader, 0, 2), ReadCheck::levelNotListed);

    // The same program logging in again replaces its own session.
    EXPECT_TRUE(logIn({LoginMode::reader, "reader1", "goodpass1", {readerLogin()}}, *http).ok());

    // Another program (its own cookies) finds the account in use until the first logs out.
    auto other = makeCurlHttpClient();
    // A second client has its own cookie store, so the server sees a different session and reports
    // the account as already in use.
    LoginResult busy = logIn({LoginMode::reader, "reader1", "goodpass1", {readerLogin()}}, *other);
    EXPECT_EQ(busy.replyClass, ReplyClass::inUse) << busy.reply;
    EXPECT_EQ(busy.status.message(), "此用户名已经登录，不能再次登录!");
    // Logging out through the first client frees the account, so the second client's retry below
    // succeeds.
    sendLogout(*http, r.logoutAddress);
    EXPECT_TRUE(logIn({LoginMode::reader, "reader1", "goodpass1", {readerLogin()}}, *other).ok());

    LoginResult wrong = logIn({LoginMode::reader, "reader1", "badpass", {readerLogin()}}, *http);
    EXPECT_EQ(wrong.replyClass, ReplyClass::wrongCredentials) << wrong.reply;
    // An unknown user gets the same class as a wrong password, so the reply does not reveal which
    // accounts exist.
    LoginResult nobody = logIn({LoginMode::reader, "nobody", "badpass", {readerLogin()}}, *http);
    EXPECT_EQ(nobody.replyClass, ReplyClass::wrongCredentials) << nobody.reply;
    LoginResult old = logIn({LoginMode::reader, "oldone", "goodpass2", {readerLogin()}}, *http);
    EXPECT_EQ(old.replyClass, ReplyClass::expired) << old.reply;

    // No server at all: no answer.
    LoginResult none = logIn(
        {LoginMode::reader, "reader1", "goodpass1", {"http://127.0.0.1:1/userlogin/a.asp"}}, *http);
    EXPECT_EQ(none.replyClass, ReplyClass::noAnswer);
}

TEST_F(OnlineStack, HttpRangesHeadProgressAndCancel) {
    // 300000 bytes cycling through a to z, so any offset error in a range or resume shows up as a
    // content mismatch.
    std::string content;
    for (int i = 0; i < 300000; ++i)
        content.push_back(static_cast<char>('a' + i % 26));
    qktest::writeBytes(stack.book() / "mldata" / "{0A1B-2C3D}.dat", content);
    // The braces and hyphen in the name must reach the server unchanged through url::join and the
    // request, which the matching body below confirms.
    std::string address = url::join(stack.bookAddress(), "mldata/{0A1B-2C3D}.dat");
    auto http = makeCurlHttpClient();

    HttpReply head;
    ASSERT_TRUE(http->head(address, head));
    EXPECT_EQ(head.contentLength, 300000);
    EXPECT_FALSE(head.lastModified.empty());

    HttpReply part;
    // The range is inclusive at both ends: bytes 10 to 19 are 10 bytes, and the server answers 206
    // Partial Content.
    ASSERT_TRUE(http->get(address, part, ByteRange{10, 19}));
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, content.substr(10, 10));

    // Resume a file: the first 1000 bytes, then the rest appended.
    std::filesystem::path file = dir.path() / "dl" / "x.dat";
    ASSERT_TRUE(http->getToFile(address, file, ByteRange{0, 999}));
    std::atomic<long long> seen{0};
    http->control().setProgress([&](std::int64_t done, std::int64_t) { seen = done; });
    // An end of -1 leaves the range open to the end of the file, and true appends to the 1000
    // bytes already on disk. The progress callback counts only this transfer, so it ends at 300000
    // - 1000 = 299000.
    ASSERT_TRUE(http->getToFile(address, file, ByteRange{1000, -1}, true));
    EXPECT_EQ(qktest::readBytes(file), content);
    EXPECT_EQ(seen.load(), 300000 - 1000);

    // A cancelled transfer fails and leaves the previous file as it was.
    http->control().cancel();
    EXPECT_FALSE(http->getToFile(address, file));
    EXPECT_EQ(qktest::readBytes(file), content);
    // The cancel flag stays set until it is cleared; without this, every later call on this client
    // would fail.
    http->control().clearCancel();

    HttpReply missing;
    Status st = http->get(url::join(stack.bookAddress(), "mldata/none.dat"), missing);
    // A 404 makes the returned Status false, but the reply is still filled in, so the caller can
    // read the status code.
    EXPECT_FALSE(st);
    EXPECT_EQ(missing.status, 404);
    // The router never hands out databases.
    EXPECT_FALSE(http->get(stack.base() + "%23db/accounts.sqlite", missing));
}

TEST_F(OnlineStack, FtpStoreSizeListRenameDeleteInBothModes) {
    // Each mode works in its own folder, "p" or "a", so the second pass does not find the first
    // pass's files.
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        auto ftp = makeCurlFtpConnection();
        ftp->setSettings(authorFtp(passive));
        ASSERT_TRUE(ftp->connect(8000));
        std::string folder = std::string("books/author/data/") + (passive ? "p" : "a");
        ASSERT_TRUE(ftp->makeDir(folder));
        EXPECT_TRUE(ftp->changeDir(folder));
        EXPECT_FALSE(ftp->changeDir(folder + "/missing"));
        // The name mixes braces, a space and '#', all of which must be escaped in an FTP URL; the
        // check on the stack's disk confirms the exact name arrived.
        std::string name = folder + "/{5F0C-11EE} #softup.asp";
        ASSERT_TRUE(ftp->storeData("hello, world", name));
        EXPECT_EQ(qktest::readBytes(stack.site() / name), "hello, world");
        std::int64_t n = 0;
        ASSERT_TRUE(ftp->size(name, n));
        // "hello, world" is 12 bytes, and SIZE reports the stored length.
        EXPECT_EQ(n, 12);
        EXPECT_FALSE(ftp->size(folder + "/nothing.zip", n));

        std::filesystem::path local = dir.path() / "up.bin";
        qktest::writeBytes(local, std::string(70000, 'z'));
        ASSERT_TRUE(ftp->store(local, folder + "/#x.zip"));

        std::vector<FtpListEntry> entries;
        ASSERT_TRUE(ftp->list(folder, entries));
        // The folder holds exactly the text file and #x.zip. The braced file must be listed with
        // its size and as a plain file, not a folder.
        ASSERT_EQ(entries.size(), 2u);
        bool sawBraces = false;
        for (const auto& e : entries)
            if (e.name == "{5F0C-11EE} #softup.asp") sawBraces = e.size == 12 && !e.isDir;
        EXPECT_TRUE(sawBraces);

        ASSERT_TRUE(ftp->rename(name, folder + "/{5F0C-11EE}.bak"));
        EXPECT_TRUE(std::filesystem::exists(stack.site() / folder / "{5F0C-11EE}.bak"));
        ASSERT_TRUE(ftp->remove(folder + "/{5F0C-11EE}.bak"));
        EXPECT_FALSE(std::filesystem::exists(stack.site() / folder / "{5F0C-11EE}.bak"));
        // Deleting the same file a second time must report failure instead of succeeding silently.
        EXPECT_FALSE(ftp->remove(folder + "/{5F0C-11EE}.bak"));
        // A line break in a name cannot smuggle a second command.
        EXPECT_FALSE(ftp->makeDir(folder + "/x\r\nDELE #x.zip"));
        EXPECT_TRUE(std::filesystem::exists(stack.site() / folder / "#x.zip"));
        // The private folder stays out of reach.
        EXPECT_FALSE(ftp->changeDir("#db"));
    }
}

TEST_F(OnlineStack, RootFolderListOfTheServerPanel) {
    auto work = makeCurlFtpConnection();
    ServerConfig stored;
    stored.ftpUser = stack.cred("ftpuser");
    stored.ftpPassword = stack.cred("ftppassword");
    std::vector<std::string> folders;
    // Starting from -2 shows that listRootFolders writes the selection; -1 means no listed folder
    // matches the form's path.
    int selected = -2;
    // Empty user and password boxes take the stored ones.
    ServerForm form{stack.webHost(), "", "", "", "", std::to_string(stack.ftpPort()), ""};
    ASSERT_TRUE(listRootFolders(*work, form, stored, folders, selected));
    EXPECT_NE(std::find(folders.begin(), folders.end(), "books"), folders.end());
    EXPECT_EQ(std::find(folders.begin(), folders.end(), "#db"), folders.end());
    EXPECT_EQ(selected, -1);
    // A password typed in the form overrides the stored one, so the login fails and the function
    // returns its fixed error text.
    form.ftpPassword = "wrong-password";
    EXPECT_EQ(listRootFolders(*work, form, stored, folders, selected).message(),
              "设置的网址，用户名，密码或端口不对");
}

// Sets up an author from the service reply, then a reader who depends on the published parameter
// page, then a second author login that reads the page back.
TEST_F(OnlineStack, AfterLoginAuthorWithServiceSettingsAndReaderWithParameterPage) {
    auto http = makeCurlHttpClient();
    auto work = makeCurlFtpConnection();
    LoginResult login = logIn({LoginMode::author,
                               stack.cred("user"),
                               stack.cred("password"),
                               {stack.base() + "account/login.asp"}},
                              *http);
    ASSERT_TRUE(login.ok()) << login.reply;
    ServerState author;
    author.userId = login.userId;
    author.settingsFolder = dir.path() / "QKwebset" / "author";
    // The author passes an empty book address; the service reply supplies host, data path and
    // keys.
    LoginSetupResult a = setupAfterLogin(login, LoginMode::author, "", author, *work, *http);
    ASSERT_TRUE(a.status) << a.status.message();
    EXPECT_FALSE(a.needServerConfig);
    EXPECT_FALSE(a.showServerMenu);
    EXPECT_TRUE(a.notice.empty()) << a.notice;
    EXPECT_TRUE(work->connected());
    EXPECT_EQ(author.paths.bookFolderAddress(), stack.bookAddress());
    // The FTP data path is the account's datapath with "/data/" added: "books/author" becomes
    // "books/author/data/".
    EXPECT_EQ(author.paths.ftpDataPath, "books/author/data/");
    EXPECT_EQ(author.keys, login.keys);
    EXPECT_EQ(author.bookId, "author");

    // The reader cannot start before the parameter page is published...
    ServerState reader;
    reader.userId = "r";
    auto http2 = makeCurlHttpClient();
    auto none = makeCurlFtpConnection();
    LoginResult fakeReader;
    // An empty LoginResult stands for a reader whose login gave no keys. With no parameter page on
    // the server yet, setup fails with its generic retry message.
    EXPECT_EQ(
        setupAfterLogin(fakeReader, LoginMode::reader, stack.bookAddress(), reader, *none, *http2)
            .status.message(),
        "登录失败，请稍候再试");
    // ...and after upqkwebpath takes host, path and keys from it.
    BookParams book;
    book.keys = author.keys;
    book.userid = "author";
    book.bookid = author.bookId;
    // The parameter page is written with the author's keys and book id and uploaded into the
    // book's userlogin folder, which is where the reader's setup looks.
    ASSERT_TRUE(upqkwebpath(*work, author.paths.ftpPath, author.paths.webHost,
                            author.paths.httpPath, author.settingsFolder, false, book));
    LoginSetupResult r =
        setupAfterLogin(fakeReader, LoginMode::reader, stack.bookAddress(), reader, *none, *http2);
    ASSERT_TRUE(r.status) << r.status.message();
    EXPECT_EQ(reader.paths.bookFolderAddress(), stack.bookAddress());
    // The public page holds the pack key only; the unpack key comes with the login reply.
    EXPECT_EQ(reader.keys.pack, author.keys.pack);
    EXPECT_NE(reader.keys, author.keys);
    // This builds a login reply by hand in the marker format, with dajm carrying the pack key and
    // readdajm the disguised unpack key. Setup then takes the full key pair from it.
    fakeReader.reply = "!=!dajm!=!" + std::to_string(author.keys.pack) + "!=!readdajm!=!" +
                       std::to_string(disguiseUnpackKey(author.keys.pack, author.keys.unpack)) +
                       "!=!";
    ASSERT_TRUE(
        setupAfterLogin(fakeReader, LoginMode::reader, stack.bookAddress(), reader, *none, *http2)
            .status);
    EXPECT_EQ(reader.keys, author.keys);

    // The author's next login reads the published page's layout.
    auto work2 = makeCurlFtpConnection();
    ServerState again;
    again.userId = login.userId;
    again.settingsFolder = author.settingsFolder;
    LoginSetupResult b = setupAfterLogin(login, LoginMode::author, "", again, *work2, *http);
    // The published page records the program version under "version", and the next author login
    // reports it as dataVersion.
    EXPECT_EQ(b.dataVersion, "2.4.3");
}

TEST_F(OnlineStack, AfterLoginAuthorWithOwnServer) {
    std::string out;
    // "--useset 1" makes an author who supplies their own server, so the service reply holds no
    // web name and setup must find a local config file.
    ASSERT_EQ(stack.accountTool({"author", "add", "--site", stack.site().string(), "--user", "own",
                                 "--password-stdin", "--useset", "1"},
                                "ownpass1\n", &out),
              0)
        << out;
    auto http = makeCurlHttpClient();
    LoginResult login =
        logIn({LoginMode::author, "own", "ownpass1", {stack.base() + "account/login.asp"}}, *http);
    ASSERT_TRUE(login.ok()) << login.reply;
    EXPECT_EQ(login.account.useset, "1");
    EXPECT_TRUE(login.account.webname.empty()); // the service hands out no server

    ServerState state;
    state.userId = "own";
    state.settingsFolder = dir.path() / "QKwebset" / "own";
    auto work = makeCurlFtpConnection();
    LoginSetupResult none = setupAfterLogin(login, LoginMode::author, "", state, *work, *http);
    EXPECT_TRUE(none.needServerConfig);
    EXPECT_TRUE(none.showServerMenu);
    EXPECT_EQ(none.notice, "需要进行配置后或导入配置文件后，才能使用!");

    // With a configuration file (the author's server is this stack, FTP as "author").
    ServerConfig c;
    c.webAddress = stack.webHost();
    c.ftpPath = "books/author";
    c.httpPath = "books/author";
    c.ftpUser = stack.cred("ftpuser");
    c.ftpPassword = stack.cred("ftppassword");
    c.ftpPort = stack.ftpPort();
    c.spaceLimitMb = 20;
    std::filesystem::path file;
    ASSERT_TRUE(configFilePath(state.settingsFolder, "own", file));
    // The config file is written with the login keys; setupAfterLogin and readConfigFile need the
    // same keys to read it back.
    ASSERT_TRUE(saveloginset(c, file, login.keys));
    ServerState state2;
    state2.userId = "own";
    state2.settingsFolder = state.settingsFolder;
    // A fresh ServerState with the same settings folder, so this run reads the config file instead
    // of carrying over anything from the run that failed.
    LoginSetupResult with = setupAfterLogin(login, LoginMode::author, "", state2, *work, *http);
    EXPECT_FALSE(with.needServerConfig);
    EXPECT_TRUE(with.bookIdMade);
    EXPECT_EQ(state2.bookId.rfind("own", 0), 0u);
    EXPECT_EQ(state2.spaceLimitMb, 20);
    EXPECT_TRUE(work->connected());
    ServerConfig stored;
    ASSERT_TRUE(readConfigFile(file, login.keys, stored));
    // Setup writes the newly made book id back into the config file, so the next login keeps the
    // same id.
    EXPECT_EQ(stored.bookId, state2.bookId);

    // A refused FTP account asks whether to configure the server again.
    c.ftpPassword = "wrong-one";
    // The config is saved again with a wrong FTP password, so the login reaches the server but the
    // FTP account is refused.
    ASSERT_TRUE(saveloginset(c, file, login.keys));
    ServerState state3;
    state3.userId = "own";
    state3.settingsFolder = state.settingsFolder;
    auto work3 = makeCurlFtpConnection();
    LoginSetupResult refused = setupAfterLogin(login, LoginMode::author, "", state3, *work3, *http);
    EXPECT_TRUE(refused.askReconfigure);
    // A prefix check: the notice starts with the fixed message and a carriage return, and more
    // text may follow.
    EXPECT_EQ(refused.notice.rfind("服务器配置的用户名或密码错误!\r", 0), 0u) << refused.notice;
}

TEST_F(OnlineStack, TransfersRunOnAWorkerAndCancelFromAnotherThread) {
    // 8 MiB is large enough that the transfer is still running when the other thread's cancel
    // arrives.
    qktest::writeBytes(stack.book() / "mldata" / "big.dat", std::string(8 * 1024 * 1024, 'b'));
    std::string address = url::join(stack.bookAddress(), "mldata/big.dat");
    auto http = makeCurlHttpClient();
    std::atomic<bool> started{false};
    // Slow the transfer down so the cancel lands while it runs.
    http->control().setProgress([&](std::int64_t done, std::int64_t) {
        if (done > 0) started = true;
        // The 5 ms sleep runs on every progress call, which keeps the download going long enough
        // for the cancel to land.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    std::filesystem::path file = dir.path() / "big.dat";
    Status result;
    std::thread worker([&] { result = http->getToFile(address, file); });
    // Busy-waits until at least one byte has arrived, so the cancel interrupts a running transfer,
    // not one that has not started.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http->control().cancel();
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_NE(result.message().find("cancelled"), std::string::npos) << result.message();
    // A cancelled download into a new file leaves no partial file behind.
    EXPECT_FALSE(std::filesystem::exists(file));

    // Two clients on two threads at once, each with its own handle.
    http->control().clearCancel();
    // Clearing the progress callback removes the 5 ms delay before the two downloads run at the
    // same time.
    http->control().setProgress({});
    auto other = makeCurlHttpClient();
    Status s1, s2;
    std::thread t1([&] { s1 = http->getToFile(address, dir.path() / "one.dat"); });
    std::thread t2([&] { s2 = other->getToFile(address, dir.path() / "two.dat"); });
    t1.join();
    t2.join();
    EXPECT_TRUE(s1) << s1.message();
    EXPECT_TRUE(s2) << s2.message();
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "two.dat"), 8u * 1024 * 1024);

    // A proxy that is not there makes the request fail: the setting is used.
    auto viaProxy = makeCurlHttpClient();
    // Port 1 on the loopback address has no proxy listening; the request failing shows the client
    // really routes through the proxy setting.
    viaProxy->setProxy({"127.0.0.1", 1, "", ""});
    HttpReply r;
    EXPECT_FALSE(viaProxy->get(address, r));
}

} // namespace
} // namespace qk::online
