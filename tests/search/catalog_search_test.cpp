/*
 * Tests the catalog search: name, initials and attribute matching through listHits, the index
 * range a search covers through scanRange, the pruned result tree of treeSearch, the choice
 * between list and tree view, and cancelling. Each test fills a TestBook whose entries take
 * indexes depth first in the order they are added. Query text is converted to GBK with G before it
 * reaches the search code.
 */
#include <gtest/gtest.h>

#include "search/catalog_search.h"
#include "search_test_support.h"

namespace {

namespace s = qk::search;
using searchtest::G;
using searchtest::TestBook;

// Builds the matcher the way a search does: the GBK query is prepared for comparing and is
// separately tested for the initials flag. With under at -1 the scope flag is false and the whole
// tree is scanned; otherwise only the subtree of entry under is scanned. The range is dereferenced
// unchecked, so under must be a valid index.
std::vector<std::size_t> listHits(const qk::catalog::CatalogTree& tree, s::SearchMode mode,
                                  const char* raw, int under = -1) {
    const std::string q = G(raw);
    const s::EntryMatcher match(mode, s::prepareQuery(q), s::initialsFlag(q));
    return s::listSearch(tree, *s::scanRange(tree, under, under >= 0), match).hits;
}

// The result tree as text: index, "*" for a hit, two blanks per level.
void outline(const std::vector<std::unique_ptr<s::ResultNode>>& nodes, int depth,
             std::string& out) {
    for (const auto& n : nodes) {
        // Example: a hit at index 3, two levels deep, becomes "    3*\n".
        out += std::string(2 * depth, ' ') + std::to_string(n->index) + (n->hit ? "*" : "") + "\n";
        outline(n->children, depth + 1, out);
    }
}

TEST(CatalogSearch, NameAndInitials) {
    TestBook b;
    b.add("目录搜索");   // 0
    b.add("第3章 北京"); // 1
    b.add("Mlss notes"); // 2
    auto& tree = b.book.tree;
    using M = s::SearchMode;
    // Index 0 matches through its initials MLSS, and index 2 through its own text with case
    // folded.
    EXPECT_EQ(listHits(tree, M::Name, "mlss"), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(listHits(tree, M::Name, "ml ss"), std::vector<std::size_t>{}); // blank: no initials
    // The blanks around the query are dropped, or the name would not contain it.
    EXPECT_EQ(listHits(tree, M::Name, "  北京 "), std::vector<std::size_t>{1});
    // Initials cover digits too: 第3章 gives D3Z, a prefix of the name's initials.
    EXPECT_EQ(listHits(tree, M::Name, "d3z"), std::vector<std::size_t>{1});
    // A query with a Chinese character is never compared with initials.
    EXPECT_EQ(listHits(tree, M::Name, "d3章"), std::vector<std::size_t>{});
    EXPECT_TRUE(s::initialsFlag("mlss{0"));
    EXPECT_FALSE(s::initialsFlag("ml|"));
}

TEST(CatalogSearch, AttributeModes) {
    TestBook b;
    auto* n = b.add("通知");
    n->record().setIssuingUnit(G("国务院办公厅"));
    n->record().setDocumentNumber(G("国办发2008第12号"));
    n->record().setEffectiveDate("2008-05-12");
    n->record().setFileStatus(G("有效"));
    b.add("其他");
    auto& tree = b.book.tree;
    using M = s::SearchMode;
    // gwy hits through the initials of the issuing unit.
    EXPECT_EQ(listHits(tree, M::IssuingUnit, "gwy"), std::vector<std::size_t>{0});
    EXPECT_EQ(listHits(tree, M::DocumentNumber, "12号"), std::vector<std::size_t>{0});
    EXPECT_EQ(listHits(tree, M::EffectiveDate, "2008-05"), std::vector<std::size_t>{0});
    EXPECT_EQ(listHits(tree, M::FileStatus, "失效"), std::vector<std::size_t>{});
    // Name mode looks at the name only, not at the attributes set above.
    EXPECT_EQ(listHits(tree, M::Name, "gwy"), std::vector<std::size_t>{});
}

TEST(CatalogSearch, ScanRange) {
    TestBook b;
    auto* a = b.add("a");      // 0
    auto* a1 = b.add("a1", a); // 1
    b.add("a11", a1);          // 2
    b.add("a2", a);            // 3
    b.add("b");                // 4
    auto& tree = b.book.tree;
    // Entry 0 with its three descendants spans indexes 0 to 3, and b at 4 lies outside.
    auto r = s::scanRange(tree, 0, true);
    EXPECT_EQ(std::make_pair(r->first, r->last), std::make_pair(std::size_t{0}, std::size_t{3}));
    r = s::scanRange(tree, 2, true); // a leaf: itself only
    EXPECT_EQ(std::make_pair(r->first, r->last), std::make_pair(std::size_t{2}, std::size_t{2}));
    // With the scope flag false the index is ignored, and the range is the whole tree, 0 to 4.
    r = s::scanRange(tree, 1, false);
    EXPECT_EQ(std::make_pair(r->first, r->last), std::make_pair(std::size_t{0}, std::size_t{4}));
    // Index 9 lies past the five entries, so no range comes back.
    EXPECT_FALSE(s::scanRange(tree, 9, true));
    // Entries 0 and 3 also contain "a" but lie outside the subtree of entry 1.
    EXPECT_EQ(listHits(tree, s::SearchMode::Name, "a", 1), (std::vector<std::size_t>{1, 2}));
}

TEST(CatalogSearch, PrunedTreeKeepsHitsWithTheirAncestors) {
    TestBook b;
    auto* top = b.add("top");      // 0
    auto* mid = b.add("mid", top); // 1
    auto* low = b.add("low", mid); // 2
    b.add("target deep", low);     // 3: three levels below non-hits
    b.add("sibling", low);         // 4
    b.add("sibling", mid);         // 5
    auto* other = b.add("other");  // 6: no hit below
    b.add("sibling", other);       // 7
    b.add("target top");           // 8
    auto& tree = b.book.tree;
    // The query is passed already prepared, in upper case, with initials off.
    const s::EntryMatcher match(s::SearchMode::Name, "TARGET", false);
    const s::TreeResult r = s::treeSearch(tree, *s::scanRange(tree, -1, false), match);
    std::string shape;
    outline(r.roots, 0, shape);
    // Hits 3 and 8 stay. Entries 0, 1 and 2 stay as the non-hit ancestors of 3. The siblings 4, 5
    // and 7 and the hitless branch 6 are dropped.
    EXPECT_EQ(shape, "0\n  1\n    2\n      3*\n8*\n");
    // Only hits are counted, not the ancestors kept for them.
    EXPECT_EQ(r.hits, 2u);
    EXPECT_TRUE(r.completed);

    // Within a scope the levels count from the scope's entry.
    const s::TreeResult scoped = s::treeSearch(tree, *s::scanRange(tree, 1, true), match);
    shape.clear();
    outline(scoped.roots, 0, shape);
    EXPECT_EQ(shape, "1\n  2\n    3*\n");
}

TEST(CatalogSearch, ListViewAboveTheTreeLimit) {
    // 5000 results is the first count that switches to the list view, and a true second argument
    // forces the list whatever the count.
    EXPECT_FALSE(s::useListView(4999, false));
    EXPECT_TRUE(s::useListView(5000, false));
    EXPECT_TRUE(s::useListView(3, true));
}

TEST(CatalogSearch, CancelKeepsTheHitsFoundSoFar) {
    TestBook b;
    for (int i = 0; i < 10; ++i)
        b.add("hit");
    int compared = 0;
    s::SearchControl control;
    // The hook returns true on its fourth call and four hits are kept, so it is asked after an
    // entry's result is recorded.
    control.cancelled = [&] { return ++compared == 4; };
    const s::EntryMatcher match(s::SearchMode::Name, "HIT", false);
    const auto list = s::listSearch(b.book.tree, {0, 9}, match, control);
    EXPECT_EQ(list.hits.size(), 4u);
    EXPECT_FALSE(list.completed);
    // The counter is reset so the tree search stops at the same point.
    compared = 0;
    const auto tree = s::treeSearch(b.book.tree, {0, 9}, match, control);
    // All ten entries are top level, so each hit is a root of its own.
    EXPECT_EQ(tree.roots.size(), 4u);
    EXPECT_FALSE(tree.completed);
}

} // namespace
