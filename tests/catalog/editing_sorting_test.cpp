/*
 * Tests sortCatalog, which reorders every level of the catalog by entry name and reports a reset
 * to observers. Trees are built from tab-indented text, and each record carries its node's name as
 * entry id. After sorting, the compact shape string is compared. The tests check that children
 * move with their parents, records stay on their nodes, equal names keep their input order and
 * node pointers stay valid.
 */
#include <gtest/gtest.h>

#include "catalog/editing/sorting.h"
#include "editing_test_support.h"

using namespace edtest;

// The second top-level 成 gets the id second, so its row shows whether equal names kept their
// order. Ascending puts the 成 with children at row 5 and the bare one at 6; descending puts them
// at 0 and 1, still first before second.
TEST(EditingSorting, GbkOrderEveryLevelChildrenStayUnderParents) {
    struct Case {
        SortOrder order;
        const char* expected;
        std::size_t firstCheng, secondCheng; // top-level rows of the two entries named 成
    } cases[] = {
        // GBK puts the GB2312 hanzi in pinyin order: 啊 (a) < 波 (bo) < 成 (cheng) < 东 (dong);
        // ASCII comes first and its case is ignored; equal names keep their order.
        {SortOrder::ascending, "apple,Banana(b2,B3),cherry,啊,波(成x,东),成(z(x,y)),成", 5, 6},
        {SortOrder::descending, "成(z(y,x)),成,波(东,成x),啊,cherry,Banana(B3,b2),apple", 0, 1},
    };
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, "成\n\tz\n\t\ty\n\t\tx\n波\n\t东\n\t成x\nBanana\n\tb2\n\tB3\ncherry\n啊\n"
                         "apple\n成\n");
        book.tree.nodeAt(book.tree.size() - 1)->record().setEntryId("second");
        EditResult r = sortCatalog(book, c.order);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(shape(book.tree), c.expected);
        EXPECT_TRUE(book.tree.topLevel(c.firstCheng)->hasChildren());
        EXPECT_EQ(book.tree.topLevel(c.secondCheng)->record().entryId(), "second");
        EXPECT_TRUE(book.catalogChanged);
    }
}

TEST(EditingSorting, NodesAndRecordsTravelTogether) {
    CatalogBook book;
    build(book.tree, "c\n\tc2\n\tc1\nb\na\n");
    CatalogNode* c1 = byName(book.tree, "c1");
    Recorder rec;
    book.tree.addObserver(&rec);
    sortCatalog(book, SortOrder::ascending);
    EXPECT_EQ(shape(book.tree), "a,b,c(c1,c2)");
    EXPECT_TRUE(recordsFollowNames(book.tree));
    // The node pointers survive; observers saw the reset.
    EXPECT_EQ(byName(book.tree, "c1"), c1);
    // After sorting the order is a, b, c, c1, so index 3 shows indexOf counts nodes depth-first
    // across the whole tree.
    EXPECT_EQ(book.tree.indexOf(c1), 3u);
    EXPECT_TRUE(rec.saw(kChangeReset));
    book.tree.removeObserver(&rec);
}

TEST(EditingSorting, CompareEntryNames) {
    EXPECT_EQ(compareEntryNames(G("ABC"), G("abc")), 0);
    EXPECT_LT(compareEntryNames(G("abc"), G("ABD")), 0);
    EXPECT_LT(compareEntryNames(G("啊"), G("波")), 0);
    EXPECT_GT(compareEntryNames(G("东"), G("成")), 0);
    EXPECT_LT(compareEntryNames(G("z"), G("啊")), 0);
}

// Names are appended in descending order, so the sort must reverse all 50000. With equal-length
// digit strings, name order matches numeric order.
TEST(EditingSorting, LargeFlatCatalog) {
    CatalogBook book;
    for (int i = 50000; i-- > 0;)
        book.tree.appendBulk(nullptr, std::to_string(100000 + i));
    book.tree.finishBulk();
    sortCatalog(book, SortOrder::ascending);
    ASSERT_EQ(book.tree.size(), 50000u);
    EXPECT_EQ(book.tree.topLevel(0)->name(), "100000");
    EXPECT_EQ(book.tree.topLevel(49999)->name(), "149999");
}
