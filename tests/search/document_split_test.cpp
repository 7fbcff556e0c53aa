/*
 * Tests cutting a document into pieces at lines that match a wildcard pattern, splitting text into
 * lines, and adding the pieces as catalog entries. diary builds documents whose matching lines sit
 * at known places. lines joins a 1-based inclusive line range with CRLF, the form a piece is
 * expected in.
 */
#include <gtest/gtest.h>

#include "search/document_split.h"
#include "search/entry_text.h"
#include "search_test_support.h"
#include "view/entry_name.h"

namespace {

namespace s = qk::search;
using searchtest::G;

// A document of `n` lines whose date lines are lines 3, 10 and 20 (1-based).
std::vector<std::string> diary(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i)
        lines.push_back(i == 3 || i == 10 || i == 20
                            ? G("2008年5月") + std::to_string(i) + G("日星期一周记")
                            : "line " + std::to_string(i));
    return lines;
}

std::string lines(int from, int to, const std::vector<std::string>& all) {
    std::string out;
    for (int i = from; i <= to; ++i)
        out += (i == from ? "" : "\r\n") + all[static_cast<std::size_t>(i - 1)];
    return out;
}

TEST(DocumentSplit, PiecesRunFromMatchToMatch) {
    const s::WildcardPattern pattern(s::kDefaultSplitPattern);
    for (int n : {25, 24, 23}) {
        const auto doc = diary(n);
        // The preamble joins the first piece; the last piece is kept however short (the
        // 23-line document's four last lines too).
        const std::vector<std::string> want = {lines(1, 9, doc), lines(10, 19, doc),
                                               lines(20, n, doc)};
        EXPECT_EQ(s::splitPieces(doc, pattern), want) << n << " lines";
    }
    // Without a matching line the whole document is one piece, however short.
    const std::vector<std::string> few = {"a", "b"};
    EXPECT_EQ(s::splitPieces(few, pattern), std::vector<std::string>{"a\r\nb"});
    // Lines that are empty or blank give no piece at all.
    EXPECT_TRUE(s::splitPieces({"", "  "}, pattern).empty());
}

TEST(DocumentSplit, LinesOfAnyEnding) {
    // CRLF, LF and CR each end a line, and a line end at the very end adds no empty last line.
    EXPECT_EQ(s::splitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // An empty line between two line ends is kept.
    EXPECT_EQ(s::splitLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(DocumentSplit, EntriesStandInReverseOrderBeforeTheSelectedOne) {
    searchtest::TestBook b;
    b.add("first");
    auto* selected = b.add("selected");
    s::SplitPlaces places;
    places.working = b.working();
    places.scratch = b.scratch();
    // Each new entry is named from its piece by this rule; the names below show that the piece's
    // first line is used.
    places.settings.nameRule = [](std::string_view t) { return qk::view::getmlstr(t); };
    const auto doc = diary(25);
    const auto pieces = s::splitPieces(doc, s::WildcardPattern(s::kDefaultSplitPattern));
    const s::SplitResult r = s::addPieces(b.book, selected, pieces, places);
    ASSERT_TRUE(r.status) << r.status.message();
    ASSERT_EQ(r.added.size(), 3u);

    std::vector<std::string> names;
    for (auto* n : b.book.tree.order())
        names.push_back(qk::gbk::toUtf8(n->name()));
    EXPECT_EQ(names, (std::vector<std::string>{"first", "2008年5月20日星期一周记",
                                               "2008年5月10日星期一周记", "line 1", "selected"}));
    // Each entry holds its piece as rich text.
    std::string content;
    ASSERT_TRUE(s::readMainFile(b.dataFile(r.added[1]), b.book.keys, content));
    EXPECT_EQ(s::plainTextOf(0, content), lines(10, 19, doc));
    EXPECT_EQ(r.added[1]->record().contentKind(), 0);
}

} // namespace
