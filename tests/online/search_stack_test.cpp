// The full-text search of a published book read online, against the real local stack: entries
// the reader may not read are never hits (nor fetched), and a search never costs points.
#include <gtest/gtest.h>

#include <memory>

#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/download/online_book.h"
#include "online/paths_in_force.h"
#include "online/upload/publisher.h"
#include "publish_book_fixture.h"
#include "search/catalog_search.h"
#include "search/full_text.h"
#include "search/search_index.h"
#include "shell/gbk.h"
#include "temp_env.h"

namespace qk::online {
namespace {

namespace fs = std::filesystem;

// The program's reader-mode adapter: the online book decides what the search may read.
class OnlineFiles : public search::EntryFiles {
public:
    // Adapter that lets the search ask the online book, entry by entry, whether it may read an
    // entry and which local files hold its data and search text.
    explicit OnlineFiles(OnlineBook& b) : book(b) {}
    bool mayRead(std::size_t i, const catalog::EntryRecord&) override { return book.maySearch(i); }
    std::optional<fs::path> dataFile(std::size_t i, const catalog::EntryRecord&) override {
        return book.searchDataFile(i);
    }
    std::optional<fs::path> searchTextFile(std::size_t i, const catalog::EntryRecord&) override {
        return book.searchTextFile(i);
    }
    OnlineBook& book;
};

// Panel that drops every message, so the upload runs without a user interface.
class SilentPanel : public UploadPanel {
public:
    void show(std::string_view) override {}
    void notice(std::string_view) override {}
};

// Wraps GBK bytes as a minimal RTF document with code page 936. Each byte at or above 0x80 becomes
// \' plus two lowercase hex digits, and ASCII is copied as is; for example, byte 0xB3 becomes
// \'b3.
std::string rtfOf(const std::string& gbk) {
    static const char* hex = "0123456789abcdef";
    std::string out = "{\\rtf1\\ansi\\ansicpg936 ";
    for (unsigned char c : gbk) {
        if (c >= 0x80) {
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "}";
}

TEST(SearchStack, ReaderSearchesOnlyWhatItMayReadAndPaysNothing) {
    qktest::TempDir dir;
    qktest::LocalStack stack;
    ASSERT_TRUE(stack.running()) << stack.startError();
    ServerState state;
    // The author's FTP and HTTP paths both point at books/author/ on the local stack's web host.
    state.paths = webpathcl(stack.webHost(), "books/author/", "books/author/");
    state.userId = "author";
    state.bookId = "author";
    state.keys = {9, 77};
    state.homeFolder = dir.path() / "home";
    auto ftp = makeCurlFtpConnection();
    ftp->setSettings(stack.ftpSettings());

    // 0 free text, 1 free text above the reader's level, 2 paid page, 3 free page, 4 paid text.
    qktest::AuthorBook author(dir.path() / "book", state.keys);
    const std::string river = gbk::fromUtf8("长江");
    const fs::path src = dir.path() / "src";
    ASSERT_TRUE(author.addText("free", rtfOf(river + " free text"), dir.path() / "scratch"));
    qktest::writeBytes(src / "high.rtf", rtfOf(river + " high"));
    qktest::writeBytes(src / "page.htm", "<html><body><p>" + river + " page</p></body></html>");
    ASSERT_TRUE(author.addFile("high", src / "high.rtf", {}, /*readLevel=*/6));
    ASSERT_TRUE(author.addFile("paid page", src / "page.htm", {}, 0, 0, /*points=*/3));
    ASSERT_TRUE(author.addFile("free page", src / "page.htm"));
    qktest::writeBytes(src / "paid.rtf", rtfOf(river + " paid"));
    ASSERT_TRUE(author.addFile("paid text", src / "paid.rtf", {}, 0, 0, /*points=*/3));
    // Exactly two entries get a separate search text, so the other entries are searched through
    // their data files.
    ASSERT_EQ(search::buildSearchTexts(author.book, author.folder, {}).written, 2u);
    ASSERT_TRUE(author.save());
    SilentPanel panel;
    PublishBook pb = author.publishBook(dir.path() / "home", dir.path() / "tmp");
    // Marking the book as not uploaded makes upalldata send everything.
    author.book.notUploaded = true;
    Publisher publisher(*ftp, state, pb, panel);
    ASSERT_TRUE(publisher.upalldata().status);
    ASSERT_TRUE(publisher.uphtmlsearchdata().status);

    std::string out;
    // Creates the reader account with read level 5 (below entry 1's level 6) and 10 points; the
    // password is passed on stdin.
    ASSERT_EQ(stack.accountTool({"reader", "add", "--book", stack.book().string(), "--user",
                                 "searcher", "--password-stdin", "--read", "5", "--points", "10"},
                                "secret123\n", &out),
              0)
        << out;
    auto http = makeCurlHttpClient();
    ReaderUi ui;
    ReaderOptions o;
    const fs::path r = dir.path() / "reader";
    o.folders.home = r / "home";
    o.folders.appData = r / "config";
    o.folders.settings = r / "config" / "QKwebset";
    o.folders.temp = r / "tmp";
    o.folders.tempWork = r / "tmp" / "webqktmp1o";
    o.folders.tempData = r / "tmp" / "webtmpdatao";
    o.folders.readerForm = true;
    OnlineBook reader(*http, ui, o);
    // The order matters: the book's parameters come first, then the login, then the catalog tree
    // the search walks.
    ASSERT_TRUE(reader.getbookwebcs(stack.bookAddress()));
    ASSERT_TRUE(reader.login("searcher", "secret123"));
    ASSERT_TRUE(reader.downtree());
    ASSERT_EQ(reader.points(), 10);

    // The reader's points as the server's account table has them ("reader list").
    auto serverPoints = [&]() -> long {
        std::string list;
        stack.accountTool({"reader", "list", "--book", stack.book().string()}, {}, &list);
        std::size_t at = list.find("searcher\t");
        if (at == std::string::npos) return -1;
        std::string line = list.substr(at, list.find('\n', at) - at);
        std::size_t field = 0, pos = 0;
        // Each pass moves pos just past the next tab; when there are too few tabs, pos becomes
        // npos and the result is -1.
        while (field < 9 && pos != std::string::npos) {
            pos = line.find('\t', pos);
            if (pos != std::string::npos) ++pos;
            ++field;
        }
        return pos == std::string::npos ? -1 : std::stol(line.substr(pos));
    };
    OnlineFiles files(reader);
    auto searchRiver = [&] {
        // The text source is built anew on each search from the reader's book keys, so a search
        // after a purchase sees the current state.
        search::FullTextSource texts(files, reader.book().keys);
        const search::EntryMatcher match(search::SearchMode::FullText, search::prepareQuery(river),
                                         false, &texts);
        // The range {0, size-1} covers every entry in the tree.
        return search::listSearch(reader.book().tree, {0, reader.book().tree.size() - 1}, match)
            .hits;
    };
    // Entry 1 is above the reader's level, and entries 2 and 4 are unpaid, so only the free
    // entries 0 and 3 match.
    EXPECT_EQ(searchRiver(), (std::vector<std::size_t>{0, 3}));
    // Nothing was charged: the server's account still holds every point.
    EXPECT_EQ(serverPoints(), 10);

    // Once the reader has paid for the page by reading it, its search text is searched too,
    // and searching costs nothing more.
    EntryRead paid = reader.readEntry(2);
    ASSERT_TRUE(paid.status) << paid.status.message();
    // Reading the page costs its 3 points: 10 - 3 = 7.
    EXPECT_EQ(reader.points(), 7);
    EXPECT_EQ(searchRiver(), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_EQ(serverPoints(), 7);
    reader.logout();
}

} // namespace
} // namespace qk::online
