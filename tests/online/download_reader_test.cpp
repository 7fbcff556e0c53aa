// Opening a published book over an in-memory web server: the parameter page and its version
// check, both catalog layouts, joined catalog files, the settings refresh window, entry ids from
// the server and the stale-file test.
#include <gtest/gtest.h>

#include "catalog/catalog_file.h"
#include "download_fake_server.h"
#include "online/book_keys.h"
#include "online/download/online_book.h"
#include "online/param_page.h"
#include "online/param_text.h"
#include "publish_book_fixture.h"
#include "shell/delphi_time.h"
#include "temp_env.h"

namespace qk::online {
namespace {

namespace fs = std::filesystem;
using qktest::FakeServer;

// Fixture for reader tests: `web` serves fixed bytes by URL and logs each request, every reader
// folder lies under `dir`, and `ui` turns any notice into a test failure.
class ReaderFake : public ::testing::Test {
protected:
    const std::string base = "http://web/book/";
    // These keys go both into the parameter page and into every AuthorBook the helpers save, so
    // served catalogs match the keys the page announces.
    const pack::Keys keys{12, 34};

    // The parameter page as the author's program writes it, with extra keys.
    void page(const std::string& downmlpath, const std::string& extra = {}) {
        BookParams p;
        p.keys = keys;
        p.userid = "author";
        p.bookid = "author";
        p.downmlpath = downmlpath;
        std::string text;
        // The fourth argument is true only for the "mldata" layout. The ASSERT returns from page()
        // alone; the calling test keeps running.
        ASSERT_TRUE(
            buildParamPageText("web", "book", p, downmlpath == "mldata", dtime::now(), text));
        // Extra keys go in front: the first occurrence wins. These readers do not log in, so
        // the page carries the unpack key as pages did before it moved into the login reply.
        std::string unpack =
            "!=!readdajm!=!" + std::to_string(disguiseUnpackKey(keys.pack, keys.unpack));
        // Order is extra, then the unpack key, then the built page, so a test's extra keys
        // override both later copies.
        web.files[base + "userlogin/qkwebpath.asp"] = paramPageHtml(extra + unpack + text);
    }
    // A catalog of `n` entries published at `remote`.
    std::vector<std::string> catalog(const std::string& remote, int n, const std::string& prefix) {
        // The author book lives in a folder dropped when catalog() returns; only the saved tree
        // file's bytes survive, copied into `web`.
        qktest::TempDir d;
        qktest::AuthorBook b(d.path() / "b", keys);
        std::vector<std::string> ids;
        for (int i = 0; i < n; ++i) {
            auto rec = b.newRecord();
            ids.push_back(rec.entryId());
            // Entry names are the prefix plus the index; prefix "a" with n = 3 gives a0, a1, a2.
            b.book.tree.insert(nullptr, catalog::Attach::Add, prefix + std::to_string(i), rec);
        }
        b.book.markChanged();
        EXPECT_TRUE(b.save());
        // The raw "mltreefile" bytes are served under whatever name `remote` gives, ".zip"
        // included.
        web.files[remote] = qktest::readBytes(d.path() / "b" / "mltreefile");
        return ids;
    }
    ReaderOptions options() const {
        ReaderOptions o;
        // Every folder sits under dir/reader, which lets a test check that nothing was written
        // beside them.
        fs::path r = dir.path() / "reader";
        o.folders.home = r / "home";
        o.folders.appData = r / "config";
        o.folders.settings = r / "config" / "QKwebset";
        o.folders.tempWork = r / "tmp" / "webqktmp1o";
        o.folders.tempData = r / "tmp" / "webtmpdatao";
        return o;
    }

    qktest::TempDir dir;
    FakeServer web;
    class NoticeUi : public ReaderUi {
    public:
        void notice(std::string_view t) override { ADD_FAILURE() << "notice: " << t; }
    } ui;
};

// With an empty downmlpath the version text picks the folder: "2.0.5" reads from data/, while
// "1.6.1" and "2.1.0" read from mldata/.
TEST_F(ReaderFake, CatalogLayoutsAndJoinedFiles) {
    struct Case {
        const char* downmlpath;
        const char* version;
        const char* folder; // where the unnumbered catalog lies
    } cases[] = {{"mldata", "", "mldata/"},
                 {"", "2.0.5", "data/"},
                 {"", "1.6.1", "mldata/"},
                 {"", "2.1.0", "mldata/"}};
    for (const Case& c : cases) {
        // Cleared per case so a catalog left by an earlier case cannot satisfy this one.
        web.files.clear();
        std::string extra = std::string("!=!version!=!") + c.version;
        page(c.downmlpath, extra);
        catalog(base + c.folder + "mltreefile.zip", 3, "a");
        OnlineBook book(web, ui, options());
        // The address is given without scheme or trailing slash and still opens the book served
        // under `base`.
        ASSERT_TRUE(book.getbookwebcs("web/book")) << c.version;
        Status st = book.downtree();
        ASSERT_TRUE(st) << c.downmlpath << " " << c.version << ": " << st.message();
        EXPECT_EQ(book.book().tree.size(), 3u) << c.version;
    }

    // Numbered catalogs from the start number on are joined; the old layout holds numbered ones
    // in "data/" unless the layout is "mldata".
    web.files.clear();
    // startbh 1 makes the reader fetch mltreefile1.zip and mltreefile2.zip and join them: 2 + 3 =
    // 5 entries.
    page("mldata", "!=!startbh!=!1");
    catalog(base + "mldata/mltreefile1.zip", 2, "first");
    catalog(base + "mldata/mltreefile2.zip", 3, "second");
    OnlineBook joined(web, ui, options());
    ASSERT_TRUE(joined.getbookwebcs(base));
    ASSERT_TRUE(joined.downtree());
    EXPECT_EQ(joined.book().tree.size(), 5u);
}

TEST_F(ReaderFake, VersionCheckComparesAsText) {
    // As text "10.0" sorts below "2.5" because '1' < '2'; here "10.0" opens and "2.5" is refused.
    for (auto [version, opens] : {std::pair{"10.0", true}, std::pair{"2.5", false}}) {
        page("mldata", std::string("!=!OPENVERSION!=!") + version);
        OnlineBook book(web, ui, options());
        Status st = book.getbookwebcs(base);
        EXPECT_EQ(st.ok(), opens) << version;
        if (!opens) {
            EXPECT_EQ(st.message(), readtext::kTooOld);
        }
    }
}

// No page is served, so the fetch fails and no offline copy exists to fall back on.
TEST_F(ReaderFake, UnreachableBookWithoutOfflineCopyFails) {
    OnlineBook book(web, ui, options());
    Status st = book.getbookwebcs(base);
    ASSERT_FALSE(st);
    // rfind with position 0 is a prefix test: the message must start with kNetError.
    EXPECT_EQ(st.message().rfind(readtext::kNetError, 0), 0u);
}

TEST_F(ReaderFake, SettingsAreRefreshedAtMostEveryTenMinutes) {
    page("mldata");
    OnlineBook book(web, ui, options());
    ASSERT_TRUE(book.getbookwebcs(base));
    // Counts logged requests for the settings archive.
    auto count = [&] {
        return std::count_if(web.log.begin(), web.log.end(), [](const std::string& l) {
            return l.find("iniset/inibook.zip") != std::string::npos;
        });
    };
    auto before = count();
    // Opening the book already fetched the settings once.
    EXPECT_GT(before, 0);
    ASSERT_TRUE(book.downinifile());
    // A second call inside the refresh window sends no request; the same holds for the template
    // archive below.
    EXPECT_EQ(count(), before);
    ASSERT_TRUE(book.downwebmb());
    auto templates = std::count_if(web.log.begin(), web.log.end(), [](const std::string& l) {
        return l.find("htmlmodel.zip") != std::string::npos;
    });
    ASSERT_TRUE(book.downwebmb());
    EXPECT_EQ(std::count_if(web.log.begin(), web.log.end(),
                            [](const std::string& l) {
                                return l.find("htmlmodel.zip") != std::string::npos;
                            }),
              templates);
}

TEST_F(ReaderFake, EntryIdsFromTheServerMustBeBracedGuids) {
    page("mldata");
    qktest::TempDir d;
    qktest::AuthorBook b(d.path() / "b", keys);
    auto rec = b.newRecord();
    // This entry id is not a braced GUID.
    rec.setEntryId("..\\..\\evil");
    b.book.tree.insert(nullptr, catalog::Attach::Add, "evil", rec);
    b.book.markChanged();
    ASSERT_TRUE(b.save());
    web.files[base + "mldata/mltreefile.zip"] = qktest::readBytes(d.path() / "b" / "mltreefile");
    OnlineBook book(web, ui, options());
    ASSERT_TRUE(book.getbookwebcs(base));
    ASSERT_TRUE(book.downtree());
    std::size_t before = web.log.size();
    EntryRead e = book.readEntry(0);
    EXPECT_FALSE(e.status);
    // The request log is unchanged, so readEntry refused the id before asking the server, and no
    // file appears under the reader folder.
    EXPECT_EQ(web.log.size(), before);
    EXPECT_FALSE(fs::exists(dir.path() / "reader" / "evil"));
}

// isnewdata compares a record's save time with the header of a local data file.
TEST_F(ReaderFake, StaleFileTest) {
    qktest::TempDir d;
    qktest::AuthorBook b(d.path() / "b", keys);
    fs::path src = d.path() / "x.pdf";
    qktest::writeBytes(src, "%PDF-1.4");
    ASSERT_TRUE(b.addFile("x", src));
    // nodeAt(0) is the entry addFile just created.
    auto rec = b.book.tree.nodeAt(0)->record();
    fs::path file = *store::dataFilePath(b.folder, rec);
    OnlineBook book(web, ui, options());
    EXPECT_FALSE(book.isnewdata(rec, file)) << "same save time";
    auto newer = rec;
    newer.setSaveTime(rec.saveTime() + 0.01);
    EXPECT_TRUE(book.isnewdata(newer, file));
    auto older = rec;
    older.setSaveTime(rec.saveTime() - 0.01);
    EXPECT_FALSE(book.isnewdata(older, file));
    // A missing file is always stale.
    EXPECT_TRUE(book.isnewdata(rec, d.path() / "missing"));
    qktest::writeBytes(d.path() / "short", "abc");
    // A three-byte file has no readable header and is reported as not stale.
    EXPECT_FALSE(book.isnewdata(rec, d.path() / "short")) << "unreadable header: not stale";
    ReaderOptions realtime = options();
    realtime.realtimeUpdate = true;
    // With realtimeUpdate set, even an unchanged save time counts as stale.
    OnlineBook live(web, ui, realtime);
    EXPECT_TRUE(live.isnewdata(rec, file));
}

} // namespace
} // namespace qk::online
