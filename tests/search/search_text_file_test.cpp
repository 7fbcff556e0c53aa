/*
 * Tests the search text file kept beside an entry's data file: its byte layout, what saving it
 * does to the entry record, the refusal of damaged files, and buildSearchTexts, which writes such
 * files for page entries that lack one.
 */
#include <gtest/gtest.h>

#include "catalog/content_kinds.h"
#include "search/search_index.h"
#include "search/search_text_file.h"
#include "search_test_support.h"
#include "shell/record_codec.h"

namespace {

namespace s = qk::search;
using searchtest::G;
using searchtest::TestBook;

TEST(SearchTextFile, LayoutAndRecordBytes) {
    TestBook b;
    b.add("first");
    auto* page = b.add("page");
    b.store(page, qk::catalog::kind::Html, "<html><body>x</body></html>", "p.htm");
    page->record().setSearchOnServer(1);
    const double now = 45123.5;
    // The entry is marked with searchOnServer 1 beforehand so that the reset can be checked.
    ASSERT_TRUE(s::savesearchdataweb(b.book, *page, 1, b.working(), G("全文 text"), now));

    std::string f;
    ASSERT_TRUE(qk::fileutil::readFile(s::searchTextPath(b.dataFile(page)), f));
    const qk::RecordReader r{std::string_view(f)};
    // The file starts with a byte, the f64 time at 1, the payload length at 9 and the header
    // length 248 at 13. The header starts at 17, so it ends at 17 + 248 = 265.
    EXPECT_EQ(r.u8(0), 2);
    EXPECT_EQ(r.f64(1), now);
    const std::int32_t payload = r.i32(9);
    EXPECT_EQ(r.i32(13), 248);
    // The payload fills the file after those 265 bytes.
    EXPECT_EQ(static_cast<std::size_t>(payload), f.size() - 265);
    EXPECT_EQ(r.i32(17 + 36), payload);                      // header +36
    EXPECT_EQ(r.str(17 + 160, 19), "2023-07-16 12:00:00");   // header +160
    EXPECT_EQ(r.str(17 + 96, 43), page->record().entryId()); // the entry's header
    // File items follow the header: a marker byte, a name length at 275 and the name's 9 bytes at
    // 279.
    EXPECT_EQ(r.u8(265), 2);                                 // one file item
    EXPECT_EQ(r.i32(275), 9);
    EXPECT_EQ(f.substr(279, 9), "htmlftxt1");

    // Saving clears searchOnServer and stores the save time in the record.
    EXPECT_EQ(page->record().searchOnServer(), 0);
    EXPECT_EQ(page->record().searchTime(), now);
    EXPECT_EQ(*s::searchTextTime(s::searchTextPath(b.dataFile(page))), now);
    std::string text;
    ASSERT_TRUE(s::readSearchTextFile(s::searchTextPath(b.dataFile(page)), b.book.keys, text));
    EXPECT_EQ(text, G("全文 text"));
}

TEST(SearchTextFile, DamagedFilesAreRefused) {
    TestBook b;
    const auto file = b.dir.path() / "bad~s";
    for (std::string bytes :
         {std::string(), std::string(300, '\0'),
          std::string(265, '\0') + "\x02" + std::string(9, '\0') + "\xFF\xFF\xFF\x7F"}) {
        qk::fileutil::writeFileAtomic(file, bytes);
        std::string text;
        // An empty file, 300 zero bytes, and a file whose item length at 275 reaches far past its
        // end are each refused.
        EXPECT_FALSE(s::readSearchTextFile(file, b.book.keys, text)) << bytes.size();
    }
}

TEST(SearchIndex, WritesOnlyMissingPageIndexes) {
    TestBook b;
    auto* rich = b.add("rich");
    b.store(rich, qk::catalog::kind::RichText, searchtest::rtfOf("x"), "a.rtf");
    auto* page = b.add("page");
    b.store(page, qk::catalog::kind::Html, "<html><body>one</body></html>", "p.htm");
    auto* mht = b.add("mht");
    b.store(mht, qk::catalog::kind::Mht, "<html><body>two</body></html>", "m.mht");
    auto* word = b.add("word");
    b.store(word, qk::catalog::kind::Word, "not a real document", "w.doc");

    // Only the Html and Mht entries get a file; the rich text and Word entries do not.
    EXPECT_EQ(s::buildSearchTexts(b.book, b.working(), {}).written, 2u);
    EXPECT_FALSE(std::filesystem::exists(s::searchTextPath(b.dataFile(rich))));
    EXPECT_FALSE(std::filesystem::exists(s::searchTextPath(b.dataFile(word))));
    // Writing the files marks the catalog changed.
    EXPECT_TRUE(b.book.catalogChanged);
    // A second run finds nothing to do.
    EXPECT_EQ(s::buildSearchTexts(b.book, b.working(), {}).written, 0u);
}

} // namespace
