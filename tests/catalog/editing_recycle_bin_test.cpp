/*
 * Tests the recycle bin. deleteToRecycleBin moves the selected entry, or every marked entry, with
 * its subtree to the top of book.recycleBin and picks a new current entry. restoreFromBin and
 * restoreAllFromBin put entries back, subject to the entry limit. purgeFromBin and emptyRecycleBin
 * drop bin entries and report whose files may be deleted. Since each deletion goes to the top,
 * several deletions show up in the bin in reverse order. A purge never lists references, or entry
 * ids the catalog still uses. Nodes passed from the wrong tree are ignored.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/editing/add_entry.h"
#include "catalog/editing/marks.h"
#include "catalog/editing/recycle_bin.h"
#include "editing_test_support.h"

using namespace edtest;

namespace {

// A holds a1 and a2, B holds b1, and C is last.
constexpr const char* kBook = "A\n\ta1\n\ta2\nB\n\tb1\nC\n";

// Sorts the entry ids so that purge results compare the same whatever order they come in. The
// expectations show that build gives each entry its name as its id.
std::string ids(const std::vector<EntryRecord>& records) {
    std::vector<std::string> v;
    for (const auto& r : records)
        v.push_back(U(r.entryId()));
    std::sort(v.begin(), v.end());
    std::string s;
    for (const auto& x : v)
        s += (s.empty() ? "" : ",") + x;
    return s;
}

} // namespace

TEST(EditingRecycleBin, DeletingMovesToTheTopOfTheBinAndPicksTheNextEntry) {
    struct Case {
        const char* selected;
        const char* catalog;
        const char* bin;
        const char* current;
    } cases[] = {
        {"A", "B(b1),C", "A(a1,a2)", "B"},
        {"a2", "A(a1),B(b1),C", "a2", "B"},
        {"C", "A(a1,a2),B(b1)", "C", "b1"}, // the last: the previous one
        {"b1", "A(a1,a2),B,C", "b1", "C"},
    };
    // The new current entry is the one that follows in tree order. C is last, so its predecessor
    // b1 is picked instead.
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, kBook);
        MarkSet marks;
        EditResult r = deleteToRecycleBin(book, byName(book.tree, c.selected), marks);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(shape(book.tree), c.catalog);
        EXPECT_EQ(shape(book.recycleBin), c.bin);
        ASSERT_NE(r.node, nullptr);
        EXPECT_EQ(U(r.node->name()), c.current);
        EXPECT_TRUE(book.catalogChanged);
        // recycleBinFull reports that the bin now holds something.
        EXPECT_TRUE(recycleBinFull(book));
        EXPECT_TRUE(recordsFollowNames(book.recycleBin));
    }
}

TEST(EditingRecycleBin, DeletingEverythingLeavesNoCurrentEntry) {
    CatalogBook book;
    build(book.tree, "Only\n\tkid\n");
    MarkSet marks;
    EditResult r = deleteToRecycleBin(book, byName(book.tree, "Only"), marks);
    EXPECT_TRUE(r.done());
    EXPECT_EQ(r.node, nullptr);
    EXPECT_TRUE(book.tree.empty());
    // With the catalog empty the selection is null, and deleting again is refused.
    EditResult again = deleteToRecycleBin(book, nullptr, marks);
    EXPECT_TRUE(again.refused());
    EXPECT_EQ(again.message, "请先新建目录!");
}

TEST(EditingRecycleBin, DeletingWithMarksTakesEveryMarkedEntryOnly) {
    CatalogBook book;
    build(book.tree, kBook);
    MarkSet marks;
    // a2 inside A is marked as well: it leaves with A.
    marks.click(book.tree, byName(book.tree, "A"), byName(book.tree, "a2"), ClickKind::ctrl, true);
    // These two ctrl clicks mark A, a2 and C, because each click also marks the current entry.
    marks.click(book.tree, byName(book.tree, "a2"), byName(book.tree, "C"), ClickKind::ctrl, true);
    EditResult r = deleteToRecycleBin(book, byName(book.tree, "C"), marks);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(shape(book.tree), "B(b1)");
    // One after another, each to the top of the bin.
    EXPECT_EQ(shape(book.recycleBin), "C,A(a1,a2)");
    EXPECT_EQ(U(r.node->name()), "b1");
    // Deleting consumes the marks.
    EXPECT_FALSE(marks.any());
    // Nothing in the bin shows a mark.
    for (CatalogNode* n : book.recycleBin.order())
        EXPECT_NE(n->imageIndex, kImageMarked);
}

TEST(EditingRecycleBin, RestoreAndRestoreAll) {
    CatalogBook book;
    build(book.tree, kBook);
    MarkSet marks;
    deleteToRecycleBin(book, byName(book.tree, "A"), marks);
    deleteToRecycleBin(book, byName(book.tree, "C"), marks);
    ASSERT_EQ(shape(book.recycleBin), "C,A(a1,a2)");

    // Restoring A with b1 as the anchor puts A just before b1 under B, together with its children.
    EditResult one = restoreFromBin(book, byName(book.recycleBin, "A"), byName(book.tree, "b1"));
    ASSERT_TRUE(one.done());
    EXPECT_EQ(shape(book.tree), "B(A(a1,a2),b1)");
    EXPECT_EQ(shape(book.recycleBin), "C");
    EXPECT_TRUE(recordsFollowNames(book.tree));

    deleteToRecycleBin(book, byName(book.tree, "b1"), marks);
    ASSERT_EQ(shape(book.recycleBin), "b1,C");
    // Restoring everything with B as the anchor brings b1 and then C back before B, keeping their
    // bin order.
    EditResult all = restoreAllFromBin(book, byName(book.tree, "B"));
    ASSERT_TRUE(all.done());
    EXPECT_EQ(shape(book.tree), "b1,C,B(A(a1,a2))");
    EXPECT_TRUE(book.recycleBin.empty());
    EXPECT_FALSE(recycleBinFull(book));
    // B keeps its branch image because A is still under it.
    EXPECT_EQ(byName(book.tree, "B")->imageIndex, kImageBranch);
}

TEST(EditingRecycleBin, RestoreIntoAnEmptyCatalog) {
    CatalogBook book;
    build(book.tree, "A\nB\n");
    MarkSet marks;
    deleteToRecycleBin(book, byName(book.tree, "A"), marks);
    deleteToRecycleBin(book, byName(book.tree, "B"), marks);
    ASSERT_TRUE(book.tree.empty());
    // With a null anchor the entries go to the top, keeping the bin order B, A.
    EditResult all = restoreAllFromBin(book, nullptr);
    EXPECT_TRUE(all.done());
    EXPECT_EQ(shape(book.tree), "B,A");
}

TEST(EditingRecycleBin, RestoreRespectsTheEntryLimit) {
    CatalogBook book;
    // This fills the catalog to one short of kMaxEntries, which is 49999 nodes, so restoring X
    // together with x1 would go over the limit.
    for (std::size_t i = 0; i + 1 < kMaxEntries; ++i)
        book.tree.appendBulk(nullptr, "e");
    book.tree.finishBulk();
    build(book.recycleBin, "X\n\tx1\n");
    EditResult r = restoreFromBin(book, byName(book.recycleBin, "X"), book.tree.firstTopLevel());
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.message, "已达到最大目录数，50000 不能再添加目录了");
    EXPECT_EQ(book.tree.size(), 49999u);
    EXPECT_EQ(shape(book.recycleBin), "X(x1)");
    // Restoring everything is refused for the same reason.
    EXPECT_TRUE(restoreAllFromBin(book, nullptr).refused());
}

TEST(EditingRecycleBin, PurgeKeepsFilesOfReferencesAndOfIdsStillInUse) {
    CatalogBook book;
    build(book.tree, "Cat\n\tShared\nKeep\n");
    build(book.recycleBin, "Gone\n\tsub1\n\tRef\n\tShared\nOther\n");
    byName(book.recycleBin, "Ref")->record().setReference(true);

    // Shared in the bin carries the same id as Shared in the catalog, so its files stay.
    BinPurge p = purgeFromBin(book, byName(book.recycleBin, "Gone"));
    ASSERT_TRUE(p.done());
    // Gone and its sub-entry lose their files; the reference and the id the catalog still
    // uses keep theirs.
    EXPECT_EQ(ids(p.filesToDelete), "Gone,sub1");
    EXPECT_EQ(shape(book.recycleBin), "Other");
    // A single purge does not ask for an immediate save, while emptying the whole bin does.
    EXPECT_FALSE(p.saveCatalogNow);
    EXPECT_TRUE(book.catalogChanged);
}

TEST(EditingRecycleBin, PurgingAReferenceRemovesOnlyTheNode) {
    CatalogBook book;
    build(book.recycleBin, "Ref\n");
    byName(book.recycleBin, "Ref")->record().setReference(true);
    BinPurge p = purgeFromBin(book, byName(book.recycleBin, "Ref"));
    EXPECT_TRUE(p.done());
    EXPECT_TRUE(p.filesToDelete.empty());
    EXPECT_TRUE(book.recycleBin.empty());
}

TEST(EditingRecycleBin, EmptyingTheBin) {
    CatalogBook book;
    build(book.tree, "Live\n");
    // Live in the bin shares its id with the catalog's Live, so its files are not listed.
    build(book.recycleBin, "X\n\tx1\nY\nRef\nLive\n");
    byName(book.recycleBin, "Ref")->record().setReference(true);
    BinPurge p = emptyRecycleBin(book);
    ASSERT_TRUE(p.done());
    EXPECT_EQ(ids(p.filesToDelete), "X,Y,x1");
    EXPECT_TRUE(p.saveCatalogNow);
    EXPECT_TRUE(book.recycleBin.empty());
    EXPECT_TRUE(book.catalogChanged);

    CatalogBook none;
    // Emptying a bin that is already empty does nothing.
    EXPECT_EQ(emptyRecycleBin(none).outcome, EditOutcome::nothing);
}

// Large groups take the linear path (one reset); the result is the same as moving one by one.
TEST(EditingRecycleBin, LargeGroupsDeleteAndRestoreInOrder) {
    CatalogBook book;
    std::string text, odds, evensReversed;
    // Odd entries stay in the catalog and even ones are deleted. e3 holds a child, kid. Each
    // deleted entry goes to the top of the bin, so the even names are built in reverse order.
    for (int i = 0; i < 80; ++i) {
        std::string name = "e" + std::to_string(i);
        text += name + "\n";
        if (i == 3) text += "\tkid\n";
        if (i % 2)
            odds += (odds.empty() ? "" : ",") + name + (i == 3 ? "(kid)" : "");
        else
            evensReversed = name + (evensReversed.empty() ? "" : ",") + evensReversed;
    }
    build(book.tree, text);
    build(book.recycleBin, "old\n");
    MarkSet marks;
    // With a null current entry, each ctrl click marks only the entry that was clicked.
    for (int i = 0; i < 80; i += 2)
        marks.click(book.tree, nullptr, byName(book.tree, "e" + std::to_string(i)), ClickKind::ctrl,
                    true);
    ASSERT_EQ(marks.marked(book.tree).size(), 40u);
    Recorder rec;
    book.tree.addObserver(&rec);
    EditResult del = deleteToRecycleBin(book, byName(book.tree, "e0"), marks);
    book.tree.removeObserver(&rec);
    ASSERT_TRUE(del.done());
    EXPECT_EQ(U(del.node->name()), "e1");
    EXPECT_EQ(shape(book.tree), odds);
    EXPECT_EQ(shape(book.recycleBin), evensReversed + ",old");
    // The reset notification shows that this large group took the bulk path.
    EXPECT_TRUE(rec.saw(kChangeReset));
    EXPECT_TRUE(recordsFollowNames(book.tree));
    EXPECT_TRUE(recordsFollowNames(book.recycleBin));
    for (CatalogNode* n : book.recycleBin.order())
        EXPECT_NE(n->imageIndex, kImageMarked);
    // e3 keeps its branch image because kid stays under it.
    EXPECT_EQ(byName(book.tree, "e3")->imageIndex, kImageBranch);

    ASSERT_TRUE(restoreAllFromBin(book, byName(book.tree, "kid")).done());
    EXPECT_TRUE(book.recycleBin.empty());
    std::string expected = odds;
    // Restoring everything before kid places the evens, then old, ahead of kid inside e3. That
    // makes 80 entries plus kid plus old, 82 in all.
    expected.replace(expected.find("(kid)"), 5, "(" + evensReversed + ",old,kid)");
    EXPECT_EQ(shape(book.tree), expected);
    EXPECT_EQ(book.tree.size(), 82u);
}

TEST(EditingRecycleBin, NodesOfTheWrongTreeAreLeftAlone) {
    CatalogBook book;
    build(book.tree, "A\nB\n");
    build(book.recycleBin, "X\n");
    MarkSet marks;
    // A bin node given as the catalog's selection, a catalog node given as a bin entry.
    EXPECT_EQ(deleteToRecycleBin(book, byName(book.recycleBin, "X"), marks).outcome,
              EditOutcome::nothing);
    // A catalog node given as the bin entry is ignored, and so is the B given to the purge below.
    EXPECT_EQ(restoreFromBin(book, byName(book.tree, "A"), nullptr).outcome, EditOutcome::nothing);
    EXPECT_EQ(purgeFromBin(book, byName(book.tree, "B")).outcome, EditOutcome::nothing);
    EXPECT_EQ(shape(book.tree), "A,B");
    EXPECT_EQ(shape(book.recycleBin), "X");
    // A restore anchor outside the catalog counts as none: to the top.
    ASSERT_TRUE(
        restoreFromBin(book, byName(book.recycleBin, "X"), byName(book.recycleBin, "X")).done());
    EXPECT_EQ(shape(book.tree), "X,A,B");
}
