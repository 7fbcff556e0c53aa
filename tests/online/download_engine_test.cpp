// The download engine against an in-memory web server: the three modes, the outcomes, the
// error classes, resuming from the partial file, and replies that must not replace a local copy.
#include <gtest/gtest.h>

#include <cstring>

#include "download_fake_server.h"
#include "online/download/fileftpdown.h"
#include "online/download/online_book.h"
#include "online/upload/folder_package.h"
#include "shell/file_util.h"
#include "temp_env.h"

namespace qk::online {
namespace {

namespace fs = std::filesystem;
using qktest::FakeServer;

// A file of the program's own form: format byte, day count, then a body.
std::string stamped(double time, std::size_t bodySize, char fill = 'x') {
    // A 9-byte header: byte 0 is 2, bytes 1 to 8 hold the raw bytes of the double. For example,
    // stamped(45000.5, 3000) is 3009 bytes long.
    std::string s(9, '\0');
    s[0] = 2;
    std::memcpy(s.data() + 1, &time, sizeof time);
    return s + std::string(bodySize, fill);
}

// Appends packageTrailer(time) to the body, giving the form that kCompareTrailer reads.
std::string trailed(std::string body, double time) {
    return body + packageTrailer(time);
}

class Engine : public ::testing::Test {
protected:
    // The braces of {A} are percent-encoded in the address. The local path drops the .zip.
    const std::string url = "http://web/book/data/1/%7BA%7D.zip";
    fs::path local() const { return dir.path() / "cache" / "1" / "{A}"; }
    DownloadResult fetch(int mode) { return fileftpdown(web, ctx, url, local(), 0, mode); }
    qktest::TempDir dir;
    FakeServer web;
    DownloadContext ctx;
};

TEST_F(Engine, AddressRules) {
    DownloadContext c;
    c.webHost = "127.0.0.1:8631";
    EXPECT_EQ(downloadAddress("book/data/1/{A}", c, kCompareStamp),
              "http://127.0.0.1:8631/book/data/1/%7BA%7D.zip");
    EXPECT_EQ(downloadAddress("http://h/b/mldata/mltreefile.zip", c, kCompareStamp),
              "http://h/b/mldata/mltreefile.zip");
    EXPECT_EQ(downloadAddress("https://h/b/iniset/inibook.zip", c, kAlways),
              "https://h/b/iniset/inibook.zip");
}

TEST_F(Engine, StampModeOutcomes) {
    struct Case {
        double localTime; // 0: no local copy
        double serverTime;
        int outcome;
        bool replaced;
    } cases[] = {{0, 45000.5, kNewCopy, true},
                 {45000.5, 45000.5, kLocalCurrent, false},
                 {45001.0, 45000.5, kLocalCurrent, false},
                 {45000.0, 45000.5, kNewCopy, true}};
    for (const Case& c : cases) {
        fs::remove_all(dir.path() / "cache");
        web.log.clear();
        web.files[url] = stamped(c.serverTime, 3000, 's');
        // A localTime of 0 means no local file is written for that case.
        if (c.localTime != 0) qktest::writeBytes(local(), stamped(c.localTime, 10, 'l'));
        DownloadResult r = fetch(kCompareStamp);
        EXPECT_EQ(r.outcome, c.outcome) << c.localTime;
        EXPECT_EQ(r.file, local());
        EXPECT_EQ(qktest::readBytes(local()) == web.files[url], c.replaced) << c.localTime;
        if (c.outcome == kLocalCurrent) {
            // A current copy costs one HEAD and one request of 15 bytes.
            EXPECT_EQ(web.log, (std::vector<std::string>{"HEAD " + url, "GET " + url + " 0-14"}));
        }
        // In every outcome the partial file is gone afterwards.
        EXPECT_FALSE(fs::exists(partialFile(local())));
    }
}

TEST_F(Engine, TrailerAndAlwaysModes) {
    web.files[url] = trailed("settings package", 45000.25);
    qktest::writeBytes(local(), trailed("old package body", 45000.25));
    EXPECT_EQ(fetch(kCompareTrailer).outcome, kLocalCurrent);
    // Trailer mode reads only the last 9 bytes, from size - 9 to size - 1. The bodies differ but
    // the trailer times match, so the local copy counts as current.
    EXPECT_EQ(web.log.back(), "GET " + url + " " + std::to_string(web.files[url].size() - 9) + "-" +
                                  std::to_string(web.files[url].size() - 1));
    web.files[url] = trailed("settings package", 45000.75);
    EXPECT_EQ(fetch(kCompareTrailer).outcome, kNewCopy);
    EXPECT_EQ(qktest::readBytes(local()), web.files[url]);
    web.files[url] = "anything at all";
    // kAlways replaces the local file whatever the server sends.
    EXPECT_EQ(fetch(kAlways).outcome, kNewCopy);
    EXPECT_EQ(qktest::readBytes(local()), "anything at all");
}

TEST_F(Engine, ErrorClassesKeepOrNameTheLocalCopy) {
    struct Case {
        const char* text;
        long status;
        bool haveLocal;
        bool catalog;
        bool offline;
        bool expectLocalName;
    } cases[] = {
        {"HTTP 404", 404, true, false, false, true},
        {"HTTP 500", 500, false, false, false, false},
        {"Timeout was reached", 0, true, false, false, true},
        {"Timeout was reached", 0, true, true, false, false}, // catalog without offline reading
        {"Timeout was reached", 0, true, true, true, true},
        {"Could not resolve host: nowhere", 0, false, false, false, true}, // name even if missing
    };
    for (const Case& c : cases) {
        fs::remove_all(dir.path() / "cache");
        // A non-empty headError makes every HEAD fail with this text and status.
        web.headError = c.text;
        web.headStatus = c.status;
        ctx.offlineReading = c.offline;
        std::string u = c.catalog ? "http://web/book/mldata/mltreefile.zip" : url;
        if (c.haveLocal) qktest::writeBytes(local(), stamped(45000, 5));
        DownloadResult r = fileftpdown(web, ctx, u, local(), 0, kCompareStamp);
        EXPECT_EQ(r.outcome, kUnreachable) << c.text;
        EXPECT_EQ(r.file == local(), c.expectLocalName) << c.text << " " << c.catalog;
        if (c.haveLocal) {
            EXPECT_EQ(qktest::readBytes(local()), stamped(45000, 5));
        }
    }
}

TEST_F(Engine, InterruptedDownloadResumesFromThePartialFile) {
    const std::string server = stamped(45000.5, 5000, 'r');
    web.files[url] = server;
    qktest::writeBytes(local(), stamped(45000.0, 20, 'o'));
    // The first transfer stops after 1000 bytes, which stay in the partial file. The local copy is
    // left as it was.
    web.breakAfter = 1000;
    DownloadResult broken = fetch(kCompareStamp);
    EXPECT_EQ(broken.outcome, kUnreachable);
    EXPECT_EQ(qktest::readBytes(local()), stamped(45000.0, 20, 'o')) << "local copy untouched";
    EXPECT_EQ(fs::file_size(partialFile(local())), 1000u);

    web.breakAfter = -1;
    web.log.clear();
    DownloadResult done = fetch(kCompareStamp);
    EXPECT_EQ(done.outcome, kNewCopy);
    EXPECT_EQ(qktest::readBytes(local()), server);
    // Byte 999, the 1000th, is fetched again.
    EXPECT_EQ(web.log.back(), "GET " + url + " 999-" + std::to_string(server.size() - 1));
    EXPECT_FALSE(fs::exists(partialFile(local())));
}

TEST_F(Engine, PartialFileOfAnotherVersionStartsAgain) {
    web.files[url] = stamped(45000.5, 3000, 'n');
    qktest::writeBytes(local(), stamped(45000.0, 20));
    // This partial file has another stamp (44000) than the server file, so it is discarded and the
    // whole file is fetched again.
    qktest::writeBytes(partialFile(local()), stamped(44000.0, 500, 'p'));
    DownloadResult r = fetch(kCompareStamp);
    EXPECT_EQ(r.outcome, kNewCopy);
    EXPECT_EQ(qktest::readBytes(local()), web.files[url]);
}

TEST_F(Engine, GarbageOrShortRepliesNeverReplaceTheLocalCopy) {
    const std::string mine = stamped(45000.0, 30);
    web.files[url] = stamped(45001.0, 100);
    qktest::writeBytes(local(), mine);
    // The comparison request answers an error page.
    web.overrideBody = "<html>error</html>";
    DownloadResult r = fetch(kCompareStamp);
    EXPECT_EQ(r.outcome, kUnreachable);
    EXPECT_EQ(qktest::readBytes(local()), mine);
    EXPECT_FALSE(r.error.empty());

    // No local copy: an error page of the right length is not taken as the file either.
    fs::remove(local());
    // 109 bytes is the 9-byte header plus 100 body bytes. That matches the server file's length,
    // yet the page is still not taken as the file.
    web.overrideBody = std::string(109, '<');
    r = fetch(kCompareStamp);
    EXPECT_EQ(r.outcome, kUnreachable);
    EXPECT_FALSE(fs::exists(local()));
    EXPECT_FALSE(fs::exists(partialFile(local())));

    // A reply shorter than the announced size stays a partial file.
    web.overrideBody.clear();
    web.files[url] = stamped(45001.0, 100);
    web.breakAfter = -1;
    class ShortServer : public FakeServer {
    public:
        Status head(std::string_view u, HttpReply& reply) override {
            Status st = FakeServer::head(u, reply);
            // Announces 50 bytes more than are sent, 159 instead of 109, so the transfer stays
            // short even in kAlways mode.
            reply.contentLength += 50;
            return st;
        }
    } shortWeb;
    shortWeb.files = web.files;
    qktest::writeBytes(local(), mine);
    r = fileftpdown(shortWeb, ctx, url, local(), 0, kAlways);
    EXPECT_EQ(r.outcome, kUnreachable);
    EXPECT_EQ(qktest::readBytes(local()), mine);
}

TEST(ReaderNames, GuidsVersionsAndFolders) {
    // Accepted only with braces, and with hex digits and dashes in their places. A path inside
    // braces, a "/" in place of a digit or an "x" in place of a dash is refused.
    EXPECT_TRUE(isBracedGuid("{6D99F775-3E4C-4422-B8BA-4AC8230835AE}"));
    for (const char* bad :
         {"6D99F775-3E4C-4422-B8BA-4AC8230835AE", "{../../etc/passwd}",
          "{6D99F775-3E4C-4422-B8BA-4AC8230835A/}", "", "{6D99F775x3E4C-4422-B8BA-4AC8230835AE}"})
        EXPECT_FALSE(isBracedGuid(bad)) << bad;
    struct V {
        const char* v;
        bool refused;
    } versions[] = {{"", false}, {"2.4.3", false}, {"10.0", false}, {"2.5", true}, {"2.4.4", true}};
    // Empty, 2.4.3 and 10.0 are accepted. 2.5 and 2.4.4 are refused.
    for (const V& v : versions)
        EXPECT_EQ(versionTooNew(v.v), v.refused) << v.v;
    // The last path segment of the address is the result.
    EXPECT_EQ(getmlpathweb("http://h/books/author/"), "author");
    // The id is the last path segment "b" followed by a decimal number computed from the address.
    EXPECT_EQ(getbookwebid("http://a/b/"),
              "b" + std::to_string(104 + 116 * 2 + 112 + 58 + 47 * 4 + 97 + 98));
}

TEST(FolderPackage, RoundTripAndRefusedNames) {
    qktest::TempDir dir;
    fs::path db = dir.path() / "db";
    qktest::writeBytes(db / "setinifile.ini", "[pic]\r\nloginbt=a.bmp\r\n");
    qktest::writeBytes(db / "upset" / "inipzs", "about");
    qktest::writeBytes(db / "pic" / "a.bmp", std::string(5000, 'b'));
    qktest::writeBytes(db / "nofile" / "skip", "left out");
    const pack::Keys keys{7, 11};
    fs::path pkg = dir.path() / "settmp1";
    // The "nofile" folder is excluded from the package.
    ASSERT_TRUE(writeFolderPackage(db, pkg, keys, {"nofile"}));
    fs::path out = dir.path() / "out";
    fs::path main;
    // Unpacking restores the nested files. main is set to setinifile.ini in the target folder.
    ASSERT_TRUE(getallfile(out, pkg, &main, 0, 0, 4, keys));
    EXPECT_EQ(main, out / "setinifile.ini");
    EXPECT_EQ(qktest::readBytes(out / "upset" / "inipzs"), "about");
    EXPECT_EQ(qktest::readBytes(out / "pic" / "a.bmp"), std::string(5000, 'b'));
    EXPECT_FALSE(fs::exists(out / "nofile"));

    // A package naming a folder outside the target is refused and writes nothing there.
    std::string evil(4, '\0');
    std::string head(10, '\0');
    head[0] = 1;
    std::string name = "..\\..\\escape";
    std::string len(4, '\0');
    len[0] = static_cast<char>(name.size());
    qktest::writeBytes(dir.path() / "evil", evil + head + len + name);
    EXPECT_FALSE(getallfile(dir.path() / "evil-out", dir.path() / "evil", nullptr, 0, 0, 4, keys));
    // The refused package must write nothing at the place its name points to.
    EXPECT_FALSE(fs::exists(dir.path() / "escape"));
}

} // namespace
} // namespace qk::online
