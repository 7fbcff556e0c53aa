#include <gtest/gtest.h>

#include <set>

#include "catalog/content_kinds.h"
#include "search/catalog_search.h"
#include "search/full_text.h"
#include "search/search_index.h"
#include "search_test_support.h"

namespace {

namespace s = qk::search;
namespace kind = qk::catalog::kind;
using searchtest::G;
using searchtest::TestBook;

// A reader's view of a local book: some entries unreadable, some paid (no data file given).
class ReaderFiles : public s::LocalEntryFiles {
public:
    using LocalEntryFiles::LocalEntryFiles;
    std::set<std::size_t> unreadable, paid;
    int dataFileRequests = 0;
    bool mayRead(std::size_t index, const qk::catalog::EntryRecord&) override {
        return !unreadable.count(index);
    }
    std::optional<std::filesystem::path> dataFile(std::size_t index,
                                                  const qk::catalog::EntryRecord& r) override {
        ++dataFileRequests;
        if (paid.count(index)) return std::nullopt;
        return LocalEntryFiles::dataFile(index, r);
    }
};

struct FullTextBook : TestBook {
    FullTextBook() {
        store(add("rich"), kind::RichText, searchtest::rtfOf(G("第一行\n长江黄河 Alpha")), "a.rtf");
        store(add("page"), kind::Html,
              G("<html><head><script>var x='长江';</script></head><body><p>长江<b>大桥</b>"
                "</p></body></html>"),
              "p.htm");
        store(add("plain"), kind::PlainText, "plain alpha text\r\n", "t.txt");
        store(add("picture"), kind::Png, "长江 alpha", "x.png"); // other kinds: never hits
        add("empty");
        // Pages are searched through their search text files.
        s::buildSearchTexts(book, working(), {});
    }
    std::vector<std::size_t> search(s::EntryFiles& files, const char* query,
                                    s::TextCache* cache = nullptr) {
        s::FullTextSource texts(files, book.keys, cache);
        const s::EntryMatcher match(s::SearchMode::FullText, s::prepareQuery(G(query)), false,
                                    &texts);
        return s::listSearch(book.tree, {0, book.tree.size() - 1}, match).hits;
    }
};

TEST(FullText, RichTextPagesAndPlainText) {
    FullTextBook b;
    s::LocalEntryFiles files(b.working());
    EXPECT_EQ(b.search(files, "长江"), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(b.search(files, "alpha"), (std::vector<std::size_t>{0, 2})); // upper-cased
    EXPECT_EQ(b.search(files, "长江大桥"), std::vector<std::size_t>{1});   // visible text
    EXPECT_EQ(b.search(files, "var x"), std::vector<std::size_t>{});       // scripts are not
    EXPECT_EQ(b.search(files, "rtf1"), std::vector<std::size_t>{});        // nor RTF markup
}

TEST(FullText, ReaderSeesOnlyWhatItMayReadAndFetchesNoPaidData) {
    FullTextBook b;
    ReaderFiles files(b.working());
    files.unreadable = {1};
    files.paid = {0};
    // The paid rich-text entry has no search text file: no hit, and nothing downloaded.
    EXPECT_EQ(b.search(files, "长江"), std::vector<std::size_t>{});
    // Once it has one, its text is searched from there.
    s::savesearchdataweb(b.book, *b.book.tree.nodeAt(0), 0, b.working(), G("长江"));
    EXPECT_EQ(b.search(files, "长江"), std::vector<std::size_t>{0});
}

TEST(FullText, CacheServesTheSecondSearchUntilTheEntryChanges) {
    FullTextBook b;
    ReaderFiles files(b.working());
    s::TextCache cache;
    EXPECT_EQ(b.search(files, "alpha", &cache), (std::vector<std::size_t>{0, 2}));
    const int requests = files.dataFileRequests;
    std::filesystem::remove(b.dataFile(b.book.tree.nodeAt(2)));
    EXPECT_EQ(b.search(files, "alpha", &cache), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(files.dataFileRequests, requests) << "nothing read again";
    // A new save time is a new text.
    b.book.tree.nodeAt(2)->record().setSaveTime(46000);
    EXPECT_EQ(b.search(files, "alpha", &cache), std::vector<std::size_t>{0});
}

} // namespace
