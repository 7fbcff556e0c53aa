// The upload routines' bookkeeping with an in-memory FTP server: flags, the resume position,
// the catalog saves, reconnects, retries, the catalog backup and the failure log.
#include <gtest/gtest.h>

#include "catalog/catalog_file.h"
#include "fake_transport.h"
#include "online/paths_in_force.h"
#include "online/upload/publisher.h"
#include "publish_book_fixture.h"
#include "shell/settings_files.h"
#include "temp_env.h"

namespace qk::online {
namespace {

namespace fs = std::filesystem;

// Stores fail on demand; each store records the upload prefix of the local catalog file then.
class ScriptedFtp : public qktest::FakeFtp {
public:
    // The catalog file read at each store, so the test can see what was saved to disk before an
    // entry went up.
    fs::path catalogFile;
    pack::Keys keys;
    std::vector<std::int32_t> prefixAtStore;
    // The store count is raised before this check, so failFrom = 2 lets stores 1 and 2 succeed and
    // fails the third.
    int failFrom = -1; // stores from this count on fail
    std::string failText = "550 connection lost";
    int stores = 0;

    // The prefix is recorded only when the catalog file exists, so prefixAtStore can be shorter
    // than the number of stores.
    Status store(const fs::path& local, std::string_view remote) override {
        ++stores;
        if (failFrom >= 0 && stores > failFrom) return Status::error(failText);
        if (!catalogFile.empty() && fs::exists(catalogFile)) {
            catalog::ParsedCatalog parsed;
            std::string bytes = qktest::readBytes(catalogFile);
            catalog::parseCatalogFile(bytes, keys, parsed);
            prefixAtStore.push_back(parsed.header.uploadPrefix());
        }
        return FakeFtp::store(local, remote);
    }
    // Counts the "connect" entries in the fake server's log.
    int connects() const { return static_cast<int>(std::count(log.begin(), log.end(), "connect")); }
};

class UploadLogic : public ::testing::Test {
protected:
    void SetUp() override {
        state.paths = webpathcl("web", "book/", "book/");
        state.bookId = "author";
        state.keys = {3, 5};
        // Pre-creating the folders means an entry store succeeds on the first try, with no folder
        // creation and retry.
        for (const char* d : {"book", "book/data", "book/data/1", "book/mldata", "book/userlogin"})
            ftp.dirs.insert(d);
        author = std::make_unique<qktest::AuthorBook>(dir.path() / "book", state.keys);
        ftp.catalogFile = author->folder / "mltreefile";
        ftp.keys = state.keys;
    }
    // `n` entries with small PDF files.
    void addEntries(int n) {
        fs::path src = dir.path() / "src.pdf";
        for (int i = 0; i < n; ++i) {
            qktest::writeBytes(src, "%PDF-1.4 " + std::to_string(i));
            ASSERT_TRUE(author->addFile("e" + std::to_string(i), src));
        }
        ASSERT_TRUE(author->save());
    }
    // Each run publishes afresh and sets notUploaded so upalldata uploads. storedNames is read
    // before the Publisher goes out of scope.
    PublishReport run() {
        pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
        author->book.notUploaded = true;
        Publisher p(ftp, state, pb, panel);
        PublishReport r = p.upalldata();
        stored = p.storedNames();
        return r;
    }
    // Counts files whose names start with book/data/, which are the entry uploads.
    std::size_t entriesOnServer() const {
        std::size_t n = 0;
        for (const auto& [name, _] : ftp.files)
            if (name.rfind("book/data/", 0) == 0) ++n;
        return n;
    }

    qktest::TempDir dir;
    ScriptedFtp ftp;
    ServerState state;
    std::unique_ptr<qktest::AuthorBook> author;
    PublishBook pb;
    UploadPanel panel;
    std::vector<std::string> stored;
};

// The second run finds every entry flagged as on the server, so it sends only the parameter page
// and then the catalog.
TEST_F(UploadLogic, FirstRunSendsEverythingAndTheSecondOnlyCatalogAndParameterPage) {
    addEntries(3);
    PublishReport r = run();
    ASSERT_TRUE(r.status) << r.status.message();
    EXPECT_EQ(r.entriesSent, 3u);
    EXPECT_EQ(entriesOnServer(), 3u);
    EXPECT_TRUE(ftp.files.count("book/mldata/mltreefile.zip"));
    EXPECT_TRUE(ftp.files.count("book/userlogin/qkwebpath.asp"));
    for (auto* n : author->book.tree.order())
        EXPECT_EQ(n->record().onServer(), 1);
    // The flags travel in the catalog file.
    catalog::ParsedCatalog parsed;
    ASSERT_EQ(catalog::parseCatalogFile(qktest::readBytes(author->folder / "mltreefile"),
                                        state.keys, parsed)
                  .code,
              1);
    for (auto* n : parsed.tree.order())
        EXPECT_EQ(n->record().onServer(), 1);

    PublishReport again = run();
    ASSERT_TRUE(again.status);
    EXPECT_EQ(again.entriesSent, 0u);
    EXPECT_EQ(stored, (std::vector<std::string>{"book/userlogin/qkwebpath.asp",
                                                "book/mldata/mltreefile.zip"}));
    // The old catalog became the backup (it is larger than 100 bytes).
    EXPECT_TRUE(ftp.files.count("book/mldata/mltreefilebak.zip"));
}

// 45 stores with a reconnect after every twenty give 1 + 2 connects.
TEST_F(UploadLogic, ReconnectsAfterEveryTwentyUploads) {
    addEntries(45);
    ASSERT_TRUE(run().status);
    // One connect at the start, one after the 21st and the 42nd store of the connection.
    EXPECT_EQ(ftp.connects(), 1 + 2);
}

// prefixAtStore[i] is what the disk catalog recorded as uploaded when store i began.
TEST_F(UploadLogic, CatalogIsSavedBeforeThe99thEntryAndEvery98Then) {
    addEntries(200);
    ASSERT_TRUE(run().status);
    ASSERT_GE(ftp.prefixAtStore.size(), 200u);
    // While entries 0..97 go up the catalog on disk has the run's first save (prefix 0); entry 98
    // is sent after the save that records the 98 entries before it, entry 196 after 196.
    EXPECT_EQ(ftp.prefixAtStore[0], 0);
    EXPECT_EQ(ftp.prefixAtStore[97], 0);
    EXPECT_EQ(ftp.prefixAtStore[98], 98);
    EXPECT_EQ(ftp.prefixAtStore[195], 98);
    EXPECT_EQ(ftp.prefixAtStore[196], 196);
}

// Stores 1 and 2 carry entries 0 and 1, and the third store, for entry 2, fails. That entry is the
// one the log names.
TEST_F(UploadLogic, AFailedStoreStopsTheRunLogsItAndKeepsTheCatalogBack) {
    addEntries(5);
    ftp.failFrom = 2; // two entries go up, then every store fails
    PublishReport r = run();
    EXPECT_FALSE(r.status);
    EXPECT_TRUE(r.lastUploadFailed);
    EXPECT_EQ(r.entriesSent, 2u);
    EXPECT_FALSE(r.catalogSent);
    EXPECT_FALSE(ftp.files.count("book/mldata/mltreefile.zip"));
    EXPECT_TRUE(author->book.notUploaded);
    // The saved resume position is still 0 after a failed run.
    EXPECT_EQ(settingsfiles::uploadPosition(author->folder), 0);
    // Three lines: local file, server name, time.
    std::string log = qktest::readBytes(netErrorLog(dir.path() / "home"));
    auto third = author->book.tree.nodeAt(2)->record();
    EXPECT_NE(log.find(third.entryId()), std::string::npos);
    EXPECT_NE(log.find("book/data/" + third.dataFileName('/') + ".zip"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);

    ftp.failFrom = -1;
    // The resumed run finds entries 0 and 1 on the server and sends only the other three.
    PublishReport resumed = run();
    ASSERT_TRUE(resumed.status);
    EXPECT_EQ(resumed.entriesSent, 3u);
    EXPECT_EQ(entriesOnServer(), 5u);
}

TEST_F(UploadLogic, PortErrorsSwitchToPassive) {
    struct Case {
        const char* text;
        bool passive;
    } cases[] = {{"500 Invalid PORT command", true},
                 {"FTP: command PORT failed (reply 500)", true},
                 {"Failed to do PORT", true},
                 {"550 permission denied", false}};
    // For each message, the first store fails. The folders are created and the one retry fails
    // too, giving two stores. Passive mode is switched on only for the three PORT messages.
    for (const Case& c : cases) {
        EXPECT_EQ(isInvalidPortError(c.text), c.passive) << c.text;
        ftp.setPassive(false);
        ftp.failFrom = 0;
        ftp.failText = c.text;
        // Resetting the count makes failFrom = 0 fail every store in this case.
        ftp.stores = 0;
        pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
        Publisher p(ftp, state, pb, panel);
        qktest::writeBytes(dir.path() / "x.bin", "x");
        EXPECT_FALSE(p.ftpputdata(dir.path() / "x.bin", "book/x", false));
        EXPECT_EQ(ftp.stores, 2) << "one retry after creating the folders";
        EXPECT_EQ(ftp.settings().passive, c.passive) << c.text;
    }
}

// A server name gets ".zip" unless it ends in ".asp" or the last argument asks to keep it.
// book/iniset is not among the pre-created folders.
TEST_F(UploadLogic, ServerNamesGetZipUnlessAspOrKeepName) {
    pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
    Publisher p(ftp, state, pb, panel);
    qktest::writeBytes(dir.path() / "x.bin", "x");
    ASSERT_TRUE(p.ftpputdata(dir.path() / "x.bin", "book/a", false));
    ASSERT_TRUE(p.ftpputdata(dir.path() / "x.bin", "book/#softup.asp", false));
    ASSERT_TRUE(p.ftpputdata(dir.path() / "x.bin", "book/iniset/inibook.zip", true));
    EXPECT_EQ(p.storedNames(), (std::vector<std::string>{"book/a.zip", "book/#softup.asp",
                                                         "book/iniset/inibook.zip"}));
    // The missing folder was created on the retry.
    EXPECT_TRUE(ftp.dirs.count("book/iniset"));
}

// A server catalog of exactly 100 bytes is not larger than 100, so the old backup stays and the
// catalog is overwritten with the local file's bytes.
TEST_F(UploadLogic, SmallServerCatalogIsOverwrittenWithoutBackup) {
    addEntries(1);
    ftp.dirs.insert("book/mldata");
    ftp.files["book/mldata/mltreefile.zip"] = std::string(100, 'c');
    ftp.files["book/mldata/mltreefilebak.zip"] = "older backup";
    ASSERT_TRUE(run().status);
    EXPECT_EQ(ftp.files["book/mldata/mltreefilebak.zip"], "older backup");
    EXPECT_EQ(ftp.files["book/mldata/mltreefile.zip"],
              qktest::readBytes(author->folder / "mltreefile"));
    EXPECT_FALSE(ftp.files.count("book/mldata/mltreefile~up.zip"));
}

TEST_F(UploadLogic, EntryEditedBelowAStaleResumePositionIsStillSent) {
    addEntries(6);
    ASSERT_TRUE(run().status);
    // A cut-off run left 4; since then the author edited entry 1.
    settingsfiles::setUploadPosition(author->folder, 4);
    author->book.tree.nodeAt(1)->record().setOnServer(0);
    // Clearing the server files makes only this run's uploads visible.
    ftp.files.clear();
    PublishReport r = run();
    ASSERT_TRUE(r.status);
    EXPECT_EQ(r.entriesSent, 1u);
    auto rec = author->book.tree.nodeAt(1)->record();
    EXPECT_TRUE(ftp.files.count("book/data/" + rec.dataFileName('/') + ".zip"));
}

TEST_F(UploadLogic, SearchDataRunMarksOnlyWhatWasSent) {
    addEntries(4);
    // Entry 2 has search data; nothing has been published yet.
    auto rec2 = author->book.tree.nodeAt(2)->record();
    // The search data sits at the entry's data file path with "~s" added.
    fs::path s = *store::dataFilePath(author->folder, rec2);
    s += "~s";
    qktest::writeBytes(s, "search data");
    pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
    Publisher p(ftp, state, pb, panel);
    PublishReport r = p.uphtmlsearchdata();
    ASSERT_TRUE(r.status) << r.status.message();
    EXPECT_EQ(author->book.tree.nodeAt(2)->record().searchOnServer(), 1);
    EXPECT_EQ(author->book.tree.nodeAt(0)->record().searchOnServer(), 0);
    // Loading the saved catalog must not take unsent entries' data for uploaded.
    catalog::ParsedCatalog parsed;
    ASSERT_EQ(catalog::parseCatalogFile(qktest::readBytes(author->folder / "mltreefile"),
                                        state.keys, parsed)
                  .code,
              1);
    for (auto* n : parsed.tree.order())
        EXPECT_EQ(n->record().onServer(), 0);
}

// freeSpace is the limit in bytes minus used minus 1024000. For 1 MB: 1048576 - 1024000 = 24576,
// and 24577 used bytes give -1. 4096 MB does not fit in 32 bits.
TEST(UploadSpace, FreeSpaceIn64Bits) {
    struct Case {
        std::int64_t limitMb, used, free;
    } cases[] = {{1, 0, 24576},
                 {1, 24577, -1},
                 {4096, 0, 4096LL * 1048576 - 1024000}, // beyond 32 bits
                 {100000, 5, 100000LL * 1048576 - 5 - 1024000}};
    for (const Case& c : cases)
        EXPECT_EQ(Publisher::freeSpace(c.limitMb, c.used), c.free) << c.limitMb;
}

TEST_F(UploadLogic, CancelStopsBeforeTheNextEntryButTheCatalogStillGoesUp) {
    addEntries(5);
    class CancelAt : public UploadPanel {
    public:
        void show(std::string_view m) override {
            // Cancelling when the message for entry 1 appears still lets two entries go up; the
            // catalog is sent afterwards.
            if (m == std::string(uploadtext::kUploadingEntry) + "1") cancel();
        }
    } cancelPanel;
    pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
    author->book.notUploaded = true;
    Publisher p(ftp, state, pb, cancelPanel);
    PublishReport r = p.upalldata();
    EXPECT_EQ(r.entriesSent, 2u);
    EXPECT_TRUE(r.catalogSent);
}

} // namespace
} // namespace qk::online
