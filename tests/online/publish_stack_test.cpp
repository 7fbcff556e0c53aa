// Publishing and reading back against the real local stack (PHP's built-in server + pyftpdlib).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <thread>

#include "appearance/custom_skin_choice.h"
#include "catalog/book_folder.h"
#include "catalog/catalog_file.h"
#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/download/author_catalog.h"
#include "online/download/online_book.h"
#include "online/param_text.h"
#include "online/paths_in_force.h"
#include "online/skin_package.h"
#include "online/upload/publish_job.h"
#include "online/upload/publisher.h"
#include "online/upload/rights_file.h"
#include "publish_book_fixture.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "shell/start_settings.h"
#include "temp_env.h"
#include "view/book_options.h"

// The spawned FTP server inherits this process's environment through posix_spawn.
extern char** environ;

namespace qk::online {
namespace {

namespace fs = std::filesystem;

// Binds a loopback socket to port 0 so the system picks an unused port, reads the number back and
// closes the socket. It returns 0 if bind or getsockname fails.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// True only when a TCP connect to the loopback port succeeds, that is, when some process is
// already accepting there; OwnFtp::start polls this.
bool listening(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// A second FTP server of the site kit over the stack's site folder, which a test may kill.
class OwnFtp {
public:
    // Starting in the constructor means the server is up, or has failed to come up, before the
    // test uses the port; the destructor kills it, so a test cannot leave it running.
    OwnFtp(const fs::path& site, int port) : site_(site), port_(port) { start(); }
    ~OwnFtp() { kill(); }
    // Returns false if python3 cannot be spawned or the port is still not accepting after about
    // ten seconds (100 polls of 100 ms). It can be called again after kill() to bring the server
    // back on the same site and port.
    bool start() {
        std::string script = (qktest::LocalStack::sourceRoot() / "server" / "ftpd.py").string();
        std::string siteArg = site_.string(), portArg = std::to_string(port_);
        // posix_spawn takes non-const char pointers, hence the casts. script, siteArg and portArg
        // are locals that outlive the call, so the pointers stay valid while the child is spawned.
        std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"),
                                script.data(),
                                const_cast<char*>("--site"),
                                siteArg.data(),
                                const_cast<char*>("--port"),
                                portArg.data(),
                                nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The server's stdout and stderr go to /dev/null so its output does not mix with the test
        // log.
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return false;
        for (int i = 0; i < 100 && !listening(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return listening(port_);
    }
    // SIGKILL drops the server at once, without a clean goodbye to the client. waitpid reaps the
    // child, and resetting pid_ makes a second kill, or the destructor after a kill, do nothing.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    fs::path site_;
    int port_;
    pid_t pid_ = -1;
};

// Calls a hook when a message line matches, to cut a run off in the middle.
class HookPanel : public UploadPanel {
public:
    // Receives every message passed to show(), so a test can react to one exact line, such as
    // killing the server or changing a record.
    std::function<void(std::string_view)> onShow;
    std::vector<std::string> notices;
    void show(std::string_view m) override {
        if (onShow) onShow(m);
    }
    // Notices are kept in order; tests read the last one.
    void notice(std::string_view t) override { notices.emplace_back(t); }
};

// Counts how often the reader is asked to confirm a charge and gives the preset answer, true
// unless changed.
class CountingUi : public ReaderUi {
public:
    int asked = 0;
    bool answer = true;
    bool askPoints(std::string_view) override {
        ++asked;
        return answer;
    }
};

// Rich text with a bold run and escaped non-ASCII bytes, stored as the first entry of the rich
// book.
const char* kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello \\b bold\\b0 "
                   "\\'c4\\'e3\\'ba\\'c3 world\\par}";

class PublishStack : public ::testing::Test {
protected:
    // Each test gets a fresh local stack and temp folder. The same keys go into the server state
    // and the author's book, and the catalog restore test expects them back on the restored
    // folder.
    void SetUp() override {
        stack = std::make_unique<qktest::LocalStack>();
        ASSERT_TRUE(stack->running()) << stack->startError();
        state.paths = webpathcl(stack->webHost(), "books/author/", "books/author/");
        state.userId = "author";
        state.bookId = "author";
        state.keys = {9, 77};
        state.homeFolder = dir.path() / "home";
        ftp = makeCurlFtpConnection();
        ftp->setSettings(ftpSettings(stack->ftpPort()));
        author = std::make_unique<qktest::AuthorBook>(dir.path() / "book", state.keys);
    }
    // Credentials come from the stack, so the same settings serve the stack's own FTP server and a
    // second one on another port.
    FtpSettings ftpSettings(int port) const {
        FtpSettings s;
        s.host = "127.0.0.1";
        s.port = port;
        s.user = stack->cred("ftpuser");
        s.password = stack->cred("ftppassword");
        return s;
    }
    // Rich text, a page with two pictures, a picture and a PDF.
    void buildRichBook() {
        fs::path src = dir.path() / "src";
        qktest::writeBytes(src / "page.htm", "<html><body><p>Page</p><img src=\"page.files/a.png\">"
                                             "<img src=\"page.files/b.gif\"></body></html>");
        qktest::writeBytes(src / "page.files" / "a.png",
                           "\x89PNG\r\n\x1a\n" + std::string(900, 'a'));
        qktest::writeBytes(src / "page.files" / "b.gif", "GIF89a" + std::string(700, 'b'));
        std::string picture = "\x89PNG\r\n\x1a\n";
        for (int i = 0; i < 40000; ++i)
            picture.push_back(static_cast<char>((i * 7919) % 251));
        qktest::writeBytes(src / "photo.png", picture);
        qktest::writeBytes(src / "doc.pdf", "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
        ASSERT_TRUE(author->addText("text", kRtf, dir.path() / "scratch"));
        ASSERT_TRUE(author->addFile("page", src / "page.htm", src / "page.files"));
        ASSERT_TRUE(author->addFile("photo", src / "photo.png"));
        ASSERT_TRUE(author->addFile("doc", src / "doc.pdf"));
        ASSERT_TRUE(author->save());
    }
    // pb is rebuilt from the book on each call, so a second publish in the same test sends the
    // book as it is now. notUploaded is set to true before the run.
    PublishReport publish(UploadPanel& panel) {
        pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
        author->book.notUploaded = true;
        Publisher p(*ftp, state, pb, panel);
        return p.upalldata();
    }
    // Every reader gets the password "secret123" on stdin, the one openAsReader logs in with;
    // extra carries the reader's rights, such as --read, --levels or --points.
    void addReader(const std::string& user, const std::vector<std::string>& extra) {
        std::vector<std::string> args{"reader", "add", "--book",          stack->book().string(),
                                      "--user", user,  "--password-stdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string out;
        ASSERT_EQ(stack->accountTool(args, "secret123\n", &out), 0) << out;
    }
    // All reader folders lie under dir/reader. tempData ends in "webtmpdatao", the folder
    // EveryEntryReadsBackByteForByte expects read content in and other tests delete to drop the
    // download cache.
    ReaderOptions readerOptions(bool offline = false) const {
        ReaderOptions o;
        fs::path r = dir.path() / "reader";
        o.folders.home = r / "home";
        o.folders.appData = r / "config";
        o.folders.settings = r / "config" / "QKwebset";
        o.folders.temp = r / "tmp";
        o.folders.tempWork = r / "tmp" / "webqktmp1o";
        o.folders.tempData = r / "tmp" / "webtmpdatao";
        o.folders.readerForm = true;
        o.offlineAllowed = offline;
        return o;
    }
    // The steps run in order: fetch the book's parameters, log in, then download the catalog tree.
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void.
    std::unique_ptr<OnlineBook> openAsReader(HttpClient& http, ReaderUi& ui,
                                             const std::string& user, bool offline = false) {
        auto b = std::make_unique<OnlineBook>(http, ui, readerOptions(offline));
        Status st = b->getbookwebcs(stack->bookAddress());
        EXPECT_TRUE(st) << st.message();
        st = b->login(user, "secret123");
        EXPECT_TRUE(st) << st.message();
        st = b->downtree();
        EXPECT_TRUE(st) << st.message();
        return b;
    }

    qktest::TempDir dir;
    std::unique_ptr<qktest::LocalStack> stack;
    ServerState state;
    std::unique_ptr<FtpConnection> ftp;
    std::unique_ptr<qktest::AuthorBook> author;
    PublishBook pb;
};

// The parameter page and the settings package carry the author's own values to the reader.
TEST_F(PublishStack, TheReaderSeesTheBooksOwnSettings) {
    // The start settings record is written by hand at its offsets so that bookName, bookVersion
    // and pictureFitMode can be checked after the round trip.
    buildRichBook();
    const fs::path book = author->folder;
    StartSettings start = newBookStartSettings(46000);
    RecordWriter w(start.bytes);
    w.str(StartSettings::Offsets::bookName, StartSettings::kBookNameMax, gbk::fromUtf8("我的书"));
    w.str(StartSettings::Offsets::bookVersion, StartSettings::kBookVersionMax, "3.1.0.2");
    w.u8(StartSettings::Offsets::pictureFitMode, 5);
    ASSERT_TRUE(fileutil::writeFileAtomic(startSettingsFile(book), start.bytes));
    DisplaySettings display;
    display.transitionMode = 3;
    display.transitionNumber = 12;
    ASSERT_TRUE(savesoftinis(display, book));
    // The loginname, loginpass, bttxt and tstxt values, together with startbh and the wsabout
    // keys, are what the reader's presetUser, presetPassword, caption, parameter text and window
    // options are checked against below.
    const fs::path txt = settingsfiles::txtinifile(book);
    writeinifile(txt, "txt", "loginname", "guest");
    writeinifile(txt, "txt", "loginpass", "guest123");
    writeinifile(txt, "txt", "bttxt", gbk::fromUtf8("书的标题"));
    writeinifile(txt, "txt", "tstxt", gbk::fromUtf8("欢迎阅读"));
    writeinifile(settingsfiles::wssetini(book), "wsfile", "startbh", "7");
    writeinifile(settingsfiles::inipzs(book), "wsabout", "bookname", gbk::fromUtf8("关于本书"));
    writeinifile(settingsfiles::inipzs(book), "wsabout", "telqq", "QQ 12345");

    // The author's custom skin, chosen in the software settings, lies outside the book.
    const fs::path skin = dir.path() / "skins" / "mine.pf";
    qktest::writeBytes(skin, "[pfname]\r\nname=mine\r\n");
    // Nine pictures, 1 to 7 plus a and b; each holds "BM" and its own name, so a read-back picture
    // shows which file it came from.
    for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "a", "b"})
        qktest::writeBytes(skin.parent_path() / (std::string(n) + ".bmp"), std::string("BM") + n);
    // A picture of an earlier skin in the book does not go with this one.
    qktest::writeBytes(book / "db" / "pffile" / "8.bmp", "old");
    // The skin choice is stored in a settings file outside the book, and publishing gets it
    // through o.skinChoice.
    const fs::path inipz = dir.path() / "author-settings" / "inipz.ini";
    ASSERT_TRUE(appearance::chooseCustomSkin(inipz, skin));

    HookPanel panel;
    PublishJob job(*ftp, state, panel);
    PublishOptions o;
    o.folder = book;
    o.tempData = dir.path() / "tmp";
    o.home = dir.path() / "home";
    o.skinChoice = inipz;
    // Here PublishJob runs the whole publish, including settings and skin, rather than the
    // fixture's publish(), which calls Publisher directly.
    PublishOutcome out = job.run(author->book, o);
    ASSERT_TRUE(out.report.status) << out.report.status.message();

    auto http = makeCurlHttpClient();
    CountingUi ui;
    OnlineBook reader(*http, ui, readerOptions());
    ASSERT_TRUE(reader.getbookwebcs(stack->bookAddress()));
    EXPECT_EQ(reader.presetUser(), "guest");
    EXPECT_EQ(reader.presetPassword(), "guest123");
    EXPECT_EQ(reader.caption(), gbk::fromUtf8("书的标题"));
    // The title set for the book replaces a book program's caption.
    EXPECT_EQ(reader.captionOver("Program"), gbk::fromUtf8("书的标题"));
    // bookName must be the name written into the start settings, not the book id "author" set in
    // SetUp.
    EXPECT_EQ(reader.bookName(), gbk::fromUtf8("我的书")); // not the book id
    EXPECT_EQ(reader.bookVersion(), "3.1.0.2");
    EXPECT_EQ(reader.contactText(), "QQ 12345");
    EXPECT_EQ(getparams(paramMarker("tstxt"), reader.paramText()), gbk::fromUtf8("欢迎阅读"));
    EXPECT_EQ(getparamInt("startbh", reader.paramText(), -1), 7);
    // mlupdate was never set by the author, so the published parameter text carries 0 for it.
    EXPECT_EQ(getparamInt("mlupdate", reader.paramText(), -1), 0);

    // The downloaded settings package, resolved as the reader's window applies it.
    const view::BookOptions opts =
        view::readerBookOptions(reader.settingsTemp(), reader.cacheFolder() / "booksoftinis",
                                reader.settingsTemp() / "upset" / "bookstart1", {});
    EXPECT_EQ(opts.window.captionGbk, gbk::fromUtf8("书的标题"));
    EXPECT_EQ(opts.window.noticeGbk, gbk::fromUtf8("欢迎阅读"));
    EXPECT_TRUE(opts.window.aboutButton);
    EXPECT_EQ(opts.window.aboutBookNameGbk, gbk::fromUtf8("关于本书"));
    EXPECT_TRUE(opts.browseOnly);
    EXPECT_EQ(opts.display.transitionMode, 3);
    EXPECT_EQ(opts.display.transitionNumber, 12);
    EXPECT_EQ(opts.display.pictureFitMode, 5);

    // Skin 20 for the reader: the custom skin where the reader's window looks for it.
    SkinPictures custom;
    ASSERT_TRUE(readCustomSkin(bookCustomSkinFile(reader.settingsTemp()), custom));
    EXPECT_EQ(custom.name, "mine");
    // Pictures 1 to 7 land at indexes 0 to 6. Index 7 stays empty even though the book holds an
    // 8.bmp from an earlier skin, and index 10 holds b.bmp's bytes.
    EXPECT_EQ(custom.pictures[0], "BM1");
    EXPECT_EQ(custom.pictures[6], "BM7");
    EXPECT_TRUE(custom.pictures[7].empty());
    EXPECT_EQ(custom.pictures[10], "BMb");
}

TEST_F(PublishStack, EveryEntryReadsBackByteForByte) {
    buildRichBook();
    HookPanel panel;
    PublishReport r = publish(panel);
    ASSERT_TRUE(r.status) << r.status.message();
    // Four entries were built, so all four data files are sent, then the catalog and the parameter
    // page, which the next two checks find on the server.
    EXPECT_EQ(r.entriesSent, 4u);
    EXPECT_TRUE(r.catalogSent);
    EXPECT_TRUE(fs::exists(stack->book() / "mldata" / "mltreefile.zip"));
    EXPECT_TRUE(fs::exists(stack->book() / "userlogin" / "qkwebpath.asp"));

    // --read 5 with no points; none of these entries costs anything, so each read must report
    // charged 0.
    addReader("reader1", {"--read", "5"});
    auto http = makeCurlHttpClient();
    CountingUi ui;
    auto reader = openAsReader(*http, ui, "reader1");
    ASSERT_EQ(reader->book().tree.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EntryRead e = reader->readEntry(i);
        ASSERT_TRUE(e.status) << i << ": " << e.status.message();
        ASSERT_FALSE(e.content.empty()) << i;
        EXPECT_EQ(qktest::readBytes(e.content), author->mainBytes[i]) << "entry " << i;
        EXPECT_EQ(e.charged, 0);
        // The reader-mode scratch folders ("o") hold what was read.
        EXPECT_NE(e.content.string().find("webtmpdatao"), std::string::npos);
    }
    // The page's pictures came with it.
    fs::path page = reader->readEntry(1).content;
    fs::path folder = page.parent_path();
    bool a = false, b = false;
    for (auto& f : fs::recursive_directory_iterator(folder)) {
        if (f.path().filename() == "a.png")
            a = qktest::readBytes(f.path()) ==
                qktest::readBytes(dir.path() / "src/page.files/a.png");
        if (f.path().filename() == "b.gif")
            b = qktest::readBytes(f.path()) ==
                qktest::readBytes(dir.path() / "src/page.files/b.gif");
    }
    EXPECT_TRUE(a && b);
    // After logout, removeTempContent must delete the whole content folder.
    reader->logout();
    reader->removeTempContent();
    EXPECT_FALSE(fs::exists(reader->contentFolder()));
}

TEST_F(PublishStack, ReadingLevelAndEntryLevelListAreEnforced) {
    fs::path src = dir.path() / "src" / "doc.pdf";
    qktest::writeBytes(src, "%PDF-1.4 level test");
    ASSERT_TRUE(author->addFile("open", src));
    // Entry 1 needs read level 6, above the reader's --read 5. Entry 2 has entry level 7, outside
    // the list 1,3-5. Entry 3 has entry level 4, inside 3-5.
    ASSERT_TRUE(author->addFile("high", src, {}, /*readLevel=*/6));
    ASSERT_TRUE(author->addFile("level7", src, {}, 0, /*entryLevel=*/7));
    ASSERT_TRUE(author->addFile("level4", src, {}, 0, /*entryLevel=*/4));
    ASSERT_TRUE(author->save());
    HookPanel panel;
    ASSERT_TRUE(publish(panel).status);
    addReader("reader2", {"--read", "5", "--levels", "1,3-5"});
    auto http = makeCurlHttpClient();
    CountingUi ui;
    auto reader = openAsReader(*http, ui, "reader2");
    struct Case {
        std::size_t index;
        ReadCheck check;
    } cases[] = {{0, ReadCheck::allowed},
                 {1, ReadCheck::belowReadLevel},
                 {2, ReadCheck::levelNotListed},
                 {3, ReadCheck::allowed}};
    for (const Case& c : cases) {
        // Comparing the request count before and after each read shows that a refused entry is
        // turned down from the downloaded catalog, with no request to the server.
        std::size_t before = reader->requests();
        EntryRead e = reader->readEntry(c.index);
        EXPECT_EQ(e.check, c.check) << c.index;
        if (c.check == ReadCheck::allowed) {
            EXPECT_TRUE(e.status) << e.status.message();
        } else {
            EXPECT_FALSE(e.status);
            EXPECT_TRUE(e.content.empty());
            EXPECT_EQ(reader->requests(), before) << "a refused entry must not be fetched";
        }
    }
    reader->logout();
}

TEST_F(PublishStack, PointsAreChargedOncePerNewCopy) {
    fs::path src = dir.path() / "src";
    qktest::writeBytes(src / "free.pdf", "%PDF-1.4 free");
    qktest::writeBytes(src / "paid.pdf", "%PDF-1.4 paid, first version");
    ASSERT_TRUE(author->addFile("free", src / "free.pdf"));
    // Entry 1 costs 5 points, exactly the reader's balance, so the first read uses it all up.
    ASSERT_TRUE(author->addFile("paid", src / "paid.pdf", {}, 0, 0, /*points=*/5));
    ASSERT_TRUE(author->save());
    HookPanel panel;
    ASSERT_TRUE(publish(panel).status);
    addReader("reader3", {"--read", "5", "--points", "5"});
    auto http = makeCurlHttpClient();
    CountingUi ui;
    auto reader = openAsReader(*http, ui, "reader3");
    ASSERT_EQ(reader->points(), 5);

    // The first read charges 5 and leaves 0, and the ui is asked once; its default answer true
    // lets the charge go through.
    EntryRead first = reader->readEntry(1);
    ASSERT_TRUE(first.status) << first.status.message();
    EXPECT_EQ(first.charged, 5);
    EXPECT_EQ(reader->points(), 0);
    EXPECT_EQ(ui.asked, 1);
    EXPECT_EQ(qktest::readBytes(first.content), author->mainBytes[1]);
    // The server's balance went down too.
    std::string list;
    stack->accountTool({"reader", "list", "--book", stack->book().string()}, "", &list);
    // Columns: name display role state isread isedit copyjb printjb mljbs totaljf ...
    std::size_t at = list.find("reader3\t");
    ASSERT_NE(at, std::string::npos) << list;
    std::string line = list.substr(at, list.find('\n', at) - at);
    std::vector<std::string> cols;
    // Splits the reader's line on tabs. p <= line.size() keeps the last column, and an empty one
    // after a trailing tab. Column 9 is totaljf in the header above, the balance that must now be
    // "0".
    for (std::size_t p = 0, q; p <= line.size(); p = q + 1) {
        q = line.find('\t', p);
        if (q == std::string::npos) q = line.size();
        cols.push_back(line.substr(p, q - p));
    }
    ASSERT_GT(cols.size(), 9u);
    EXPECT_EQ(cols[9], "0") << line;

    // A second read of an unchanged copy costs nothing, and downloaded false shows it came from
    // the local copy.
    EntryRead second = reader->readEntry(1);
    ASSERT_TRUE(second.status);
    EXPECT_EQ(second.charged, 0);
    EXPECT_FALSE(second.downloaded);
    EXPECT_EQ(reader->points(), 0);

    // The author changes the entry: a new copy would cost again, and with 0 points the reader
    // gets nothing new and nothing is charged.
    qktest::writeBytes(src / "paid2.pdf", "%PDF-1.4 paid, second version");
    // A new version of the paid entry is a new copy. With 0 points left the reader cannot pay the
    // 5, so the read fails and the balance stays 0.
    ASSERT_TRUE(author->resave(1, src / "paid2.pdf"));
    ASSERT_TRUE(author->save());
    ASSERT_TRUE(publish(panel).status);
    ASSERT_TRUE(reader->downtree());
    EntryRead third = reader->readEntry(1);
    EXPECT_FALSE(third.status);
    EXPECT_EQ(third.charged, 0);
    EXPECT_EQ(reader->points(), 0);
    reader->logout();
}

TEST_F(PublishStack, TheServerDecidesWhatIsReadAndChargesEachCopyOnce) {
    fs::path src = dir.path() / "src";
    qktest::writeBytes(src / "paid.pdf", "%PDF-1.4 paid");
    qktest::writeBytes(src / "open.pdf", "%PDF-1.4 open");
    ASSERT_TRUE(author->addFile("paid", src / "paid.pdf", {}, 0, 0, /*points=*/5));
    ASSERT_TRUE(author->addFile("open", src / "open.pdf"));
    ASSERT_TRUE(author->save());
    HookPanel panel;
    ASSERT_TRUE(publish(panel).status);
    // The public page no longer carries the unpack key; the server's rights copy does.
    std::string page = qktest::readBytes(stack->book() / "userlogin" / "qkwebpath.asp");
    // The unpack key moved from the public page into the rights file; the page must not contain
    // readdajm at all.
    EXPECT_EQ(page.find("readdajm"), std::string::npos);
    std::string rights = qktest::readBytes(stack->book() / kRightsFileName);
    EXPECT_EQ(rights.rfind("qkrights 1\nkeys ", 0), 0u) << rights;
    // Entry 0's rights line is its id followed by three tab-separated numbers, the last being its
    // 5 points.
    EXPECT_NE(rights.find(author->book.tree.nodeAt(0)->record().entryId() + "\t0\t0\t5\n"),
              std::string::npos)
        << rights;

    addReader("reader5", {"--read", "5", "--points", "10"});
    auto http = makeCurlHttpClient();
    CountingUi ui;
    {
        auto run1 = openAsReader(*http, ui, "reader5");
        EntryRead first = run1->readEntry(0);
        ASSERT_TRUE(first.status) << first.status.message();
        EXPECT_EQ(first.charged, 5);
        EXPECT_EQ(run1->points(), 5);
        run1->logout();
        run1->removeTempContent();
    }
    // Another run, even one without the download cache, is not charged again for the copy.
    fs::remove_all(dir.path() / "reader" / "tmp" / "webtmpdatao");
    auto run2 = openAsReader(*http, ui, "reader5");
    EntryRead again = run2->readEntry(0);
    ASSERT_TRUE(again.status) << again.status.message();
    EXPECT_TRUE(again.downloaded);
    EXPECT_EQ(again.charged, 0);
    EXPECT_EQ(run2->points(), 5);
    EXPECT_EQ(qktest::readBytes(again.content), author->mainBytes[0]);

    // A session the server ended (a new password) reads nothing new, and says why.
    std::string out;
    // Setting a new password ends run2's session on the server. The cache is cleared again so
    // entry 1 must come from the server, and the refusal message must contain the expected word.
    ASSERT_EQ(stack->accountTool({"reader", "set", "--book", stack->book().string(), "--user",
                                  "reader5", "--password-stdin"},
                                 "secret456\n", &out),
              0)
        << out;
    fs::remove_all(dir.path() / "reader" / "tmp" / "webtmpdatao");
    EntryRead refused = run2->readEntry(1);
    EXPECT_FALSE(refused.status);
    EXPECT_TRUE(refused.content.empty());
    EXPECT_NE(refused.status.message().find("登录"), std::string::npos) << refused.status.message();
}

TEST_F(PublishStack, PublishCutOffByTheFtpServerResumesToTheSameServerContent) {
    // The publish goes through a second FTP server on a free port, so the test can kill it without
    // stopping the stack.
    const int port = freePort();
    auto own = std::make_unique<OwnFtp>(stack->site(), port);
    ftp->setSettings(ftpSettings(port));
    fs::path src = dir.path() / "src";
    for (int i = 0; i < 30; ++i) {
        // Thirty bodies of 3000 + i filler bytes; each differs in content and length, so a
        // misplaced file would fail the byte comparison.
        std::string body = "%PDF-1.4 entry " + std::to_string(i) + std::string(3000 + i, 'x');
        qktest::writeBytes(src / ("e" + std::to_string(i) + ".pdf"), body);
        ASSERT_TRUE(
            author->addFile("e" + std::to_string(i), src / ("e" + std::to_string(i) + ".pdf")));
    }
    ASSERT_TRUE(author->save());

    HookPanel panel;
    panel.onShow = [&](std::string_view m) {
        // The kill comes when entry 12 is announced, so entries 0 to 11 are already on the server
        // and entry 12's upload fails.
        if (m == std::string(uploadtext::kUploadingEntry) + "12") own->kill();
    };
    PublishReport cut = publish(panel);
    EXPECT_FALSE(cut.status);
    EXPECT_TRUE(cut.lastUploadFailed);
    EXPECT_FALSE(cut.catalogSent);
    EXPECT_EQ(cut.entriesSent, 12u);
    EXPECT_FALSE(fs::exists(stack->book() / "mldata" / "mltreefile.zip"));
    // The failure is logged in the home folder, three lines.
    std::string log = qktest::readBytes(netErrorLog(dir.path() / "home"));
    EXPECT_NE(log.find("{"), std::string::npos);

    // The restarted server serves the same site folder. The resumed run sends only the remaining
    // 18 of 30 entries, and every server file must then equal its local data file.
    ASSERT_TRUE(own->start());
    panel.onShow = nullptr;
    PublishReport resumed = publish(panel);
    ASSERT_TRUE(resumed.status) << resumed.status.message();
    EXPECT_EQ(resumed.entriesSent, 18u);
    EXPECT_TRUE(resumed.catalogSent);
    for (auto* node : author->book.tree.order()) {
        const auto& rec = node->record();
        fs::path local = *store::dataFilePath(author->folder, rec);
        fs::path server =
            stack->book() / "data" / safepath::fromGbk(rec.dataFileName('/') + ".zip");
        EXPECT_EQ(qktest::readBytes(server), qktest::readBytes(local)) << rec.entryId();
        EXPECT_EQ(rec.onServer(), 1);
    }
    EXPECT_EQ(qktest::readBytes(stack->book() / "mldata" / "mltreefile.zip"),
              qktest::readBytes(author->folder / "mltreefile"));
}

TEST_F(PublishStack, SpaceLimitStopsAtTheExactByteAndTheCatalogStillGoesUp) {
    // Entries without data files: only the accounting counts.
    for (int i = 0; i < 2; ++i) {
        // Records are inserted without data files; only their recorded data lengths go into the
        // space count.
        auto rec = author->newRecord();
        author->book.tree.insert(nullptr, catalog::Attach::Add, "e" + std::to_string(i), rec);
    }
    author->book.tree.nodeAt(1)->record().setDataLength(1);
    ASSERT_TRUE(author->save());
    state.spaceLimitMb = 1;
    HookPanel panel;
    // The run has saved the catalog when it shows the first entry: entry 0 then takes exactly
    // the space left (1 MB - reserve - packed catalog), so entry 1's single byte is one too many.
    panel.onShow = [&](std::string_view m) {
        if (m != std::string(uploadtext::kUploadingEntry) + "0") return;
        auto catalogSize = static_cast<std::int64_t>(fs::file_size(author->folder / "mltreefile"));
        author->book.tree.nodeAt(0)->record().setDataLength(
            static_cast<std::int32_t>(1048576 - catalogSize - 1024000));
    };
    PublishReport r = publish(panel);
    // Entry 1 is refused for its one byte, the notice names the limit and the entry it stopped
    // after, and the catalog is still sent.
    EXPECT_TRUE(r.spaceRefused);
    EXPECT_EQ(r.entriesSent, 1u);
    ASSERT_FALSE(panel.notices.empty());
    EXPECT_EQ(panel.notices.back(), "服务器空间 1M 不够用了，第1个目录后的数据不能进行上传了");
    EXPECT_TRUE(r.catalogSent);
    EXPECT_EQ(author->book.tree.nodeAt(0)->record().onServer(), 1);
    EXPECT_EQ(author->book.tree.nodeAt(1)->record().onServer(), 0);
}

TEST_F(PublishStack, OfflineReadingAfterTheWebServerStops) {
    buildRichBook();
    HookPanel panel;
    ASSERT_TRUE(publish(panel).status);
    addReader("reader4", {"--read", "5"});
    {
        auto http = makeCurlHttpClient();
        CountingUi ui;
        auto reader = openAsReader(*http, ui, "reader4", /*offline=*/true);
        // Before the servers stop, the reader saves the online data for offline use and downloads
        // all four entries (0 to size - 1).
        ASSERT_TRUE(reader->savelinedata());
        EXPECT_EQ(reader->downlinedata(0, reader->book().tree.size() - 1), 4u);
        reader->logout();
        reader->removeTempContent();
    }
    const std::string address = stack->bookAddress();
    // Destroying the stack stops both servers, so everything below runs without a reachable web
    // server.
    stack.reset(); // both servers stop

    auto http = makeCurlHttpClient();
    // Short timeouts keep the request to the stopped server from holding up the test.
    http->setTimeoutMs(2000, 5000);
    CountingUi ui;
    OnlineBook reader(*http, ui, readerOptions(true));
    // With the server down and offline reading allowed, getbookwebcs still succeeds and the book
    // reports it is working offline; login and the tree then come from the saved data.
    Status st = reader.getbookwebcs(address);
    ASSERT_TRUE(st) << st.message();
    EXPECT_TRUE(reader.workingOffline());
    ASSERT_TRUE(reader.loginOffline());
    st = reader.downtree();
    ASSERT_TRUE(st) << st.message();
    ASSERT_EQ(reader.book().tree.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EntryRead e = reader.readEntry(i);
        ASSERT_TRUE(e.status) << i << ": " << e.status.message();
        EXPECT_EQ(qktest::readBytes(e.content), author->mainBytes[i]) << i;
    }
    reader.removeTempContent();
}

} // namespace
} // namespace qk::online

namespace qk::online {
namespace {

// The author's catalog comes back from the server into a folder that lost it (or a new one),
// with the account's keys; the backup is the one published before; nothing on the server
// leaves the local catalog as it was.
TEST_F(PublishStack, AuthorCatalogComesBackFromTheServer) {
    buildRichBook();
    HookPanel panel;
    ASSERT_TRUE(publish(panel).status);
    // The second publish adds a fifth entry, so the server's current catalog has 5 entries and its
    // backup holds the 4-entry one published first.
    author->book.tree.insert(nullptr, catalog::Attach::Add, "extra", author->newRecord());
    author->book.markChanged();
    ASSERT_TRUE(author->save());
    ASSERT_TRUE(publish(panel).status);
    auto http = makeCurlHttpClient();

    struct Case {
        ServerCatalog which;
        std::size_t entries;
        const char* aside;
    };
    // For each case a damaged local catalog is set aside under the name in aside, the server copy
    // replaces it, and the restored folder must open with the expected entry count and the
    // account's keys.
    for (const Case& c : {Case{ServerCatalog::Current, 5, "mltreefile~5"},
                          Case{ServerCatalog::Backup, 4, "mltreefile~6"}}) {
        const fs::path folder = dir.path() / ("restored" + std::to_string(c.entries));
        fs::create_directories(folder);
        qktest::writeBytes(folder / "mltreefile", "damaged");
        ASSERT_TRUE(restoreAuthorCatalog(*http, state, folder, c.which));
        const catalog::OpenedBook opened = catalog::BookFolder(folder).open();
        ASSERT_TRUE(opened.ok()) << opened.message;
        EXPECT_EQ(opened.book->tree.size(), c.entries);
        EXPECT_EQ(catalog::BookFolder(folder).keys(), state.keys);
        EXPECT_EQ(qktest::readBytes(folder / c.aside), "damaged");
    }

    // A server without the file: an error, and the local catalog is put back.
    const fs::path folder = dir.path() / "kept";
    fs::create_directories(folder);
    qktest::writeBytes(folder / "mltreefile", "local");
    // With the server's catalog deleted the restore must fail and leave the local "local" catalog
    // as it was.
    fs::remove(stack->book() / "mldata" / "mltreefile.zip");
    EXPECT_FALSE(restoreAuthorCatalog(*http, state, folder, ServerCatalog::Current));
    EXPECT_EQ(qktest::readBytes(folder / "mltreefile"), "local");
}

} // namespace
} // namespace qk::online
