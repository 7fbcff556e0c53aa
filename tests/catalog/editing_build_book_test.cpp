/*
 * Builds a small catalog with the editing commands alone (add, rename, move, drop, delete and
 * restore, numbering, categories and properties), saves it with savemldata and reads it back with
 * iniloadtree to check that shape, recycle bin, references, categories and read levels all survive
 * the file. It then sorts the loaded book, saves it again and reloads it to check that the new
 * order persists. A second test runs moves, a large marked range, deletion to the bin and
 * restoring on a catalog filled to kMaxEntries.
 */
#include <gtest/gtest.h>

#include "catalog/catalog_file.h"
#include "catalog/editing/add_entry.h"
#include "catalog/editing/categories.h"
#include "catalog/editing/marks.h"
#include "catalog/editing/move_entry.h"
#include "catalog/editing/numbering.h"
#include "catalog/editing/recycle_bin.h"
#include "catalog/editing/rename_entry.h"
#include "catalog/editing/sorting.h"
#include "catalog/properties/property_panel.h"
#include "editing_test_support.h"
#include "shell/delphi_time.h"
#include "temp_env.h"

using namespace edtest;

namespace {

// Uses the file value "nodlfiles" so each added entry is empty, and fails the test at once if an
// add is refused.
AddResult add(CatalogBook& book, AddMode mode, CatalogNode* at, std::string_view name) {
    AddRequest r;
    r.mode = mode;
    r.selected = at;
    r.name = G(name);
    r.file = G("nodlfiles");
    AddResult res = myaddml(book, r, {});
    EXPECT_TRUE(res.done()) << name;
    return res;
}

} // namespace

// A small book built through the commands alone, saved and loaded again.
TEST(EditingBuildBook, CommandsThenSaveAndLoad) {
    qktest::TempDir dir;
    CatalogLocation where;
    where.workingFolder = dir.path() / "book";
    where.backupFolder = dir.path() / "bookbak";
    // The working folder must exist before the save writes into it.
    std::filesystem::create_directories(where.workingFolder);
    where.now = qk::dtime::encode({2026, 5, 6});

    CatalogBook book;
    book.catalogTime = qk::dtime::encode({2026, 5, 1});
    CatalogNode* intro = add(book, AddMode::after, nullptr, "序言").node;
    CatalogNode* ch1 = add(book, AddMode::after, intro, "第一章").node;
    add(book, AddMode::child, ch1, "未命名"); // 目录3
    add(book, AddMode::child, ch1, "小节");
    CatalogNode* ch2 = add(book, AddMode::after, ch1, "第二章").node;
    add(book, AddMode::before, intro, "封面");
    EXPECT_EQ(shape(book.tree), "封面,序言,第一章(目录3,小节),第二章");

    ASSERT_TRUE(renameEntry(book, byName(book.tree, "目录3"), G("一、开始")).done());
    ASSERT_TRUE(moveRight(book, ch2).done()); // under 第一章
    // Moves 第二章 up among 第一章's children, ahead of 小节.
    ASSERT_TRUE(moveUp(book, ch2).done());
    EXPECT_EQ(shape(book.tree), "封面,序言,第一章(一、开始,第二章,小节)");
    // Dropping on the label of 序言 makes 小节 its child.
    ASSERT_TRUE(dropEntry(book, byName(book.tree, "小节"), intro, DropHit::label).done());
    ASSERT_TRUE(moveLeft(book, ch2).done());
    EXPECT_EQ(shape(book.tree), "封面,序言(小节),第一章(一、开始),第二章");

    // Delete the cover and restore it before 第二章.
    MarkSet marks;
    // The result's node is the entry that followed the deleted one, here 序言.
    EditResult del = deleteToRecycleBin(book, byName(book.tree, "封面"), marks);
    ASSERT_TRUE(del.done());
    EXPECT_EQ(U(del.node->name()), "序言");
    ASSERT_TRUE(restoreFromBin(book, byName(book.recycleBin, "封面"), ch2).done());
    EXPECT_EQ(shape(book.tree), "序言(小节),第一章(一、开始),封面,第二章");

    // Number three entries A09, A10, A11.
    marks.click(book.tree, byName(book.tree, "小节"), byName(book.tree, "封面"), ClickKind::shift,
                true);
    ASSERT_EQ(marks.marked(book.tree).size(), 4u);
    marks.click(book.tree, nullptr, intro, ClickKind::plain, true);
    marks.click(book.tree, byName(book.tree, "小节"), byName(book.tree, "一、开始"),
                ClickKind::ctrl, true);
    marks.click(book.tree, byName(book.tree, "一、开始"), byName(book.tree, "第二章"),
                ClickKind::ctrl, true);
    // Numbering uses prefix A, starts at 9 and pads to two digits, so the three entries become
    // A09, A10 and A11 in tree order.
    ASSERT_TRUE(numberMarkedEntries(book, marks, {G("A"), "9", "2"}).done());
    EXPECT_EQ(shape(book.tree), "序言(A09),第一章(A10),封面,A11");
    marks.clear(book.tree);

    // A category with a reference, and a property.
    CatalogNode* cover = byName(book.tree, "封面");
    ASSERT_TRUE(setCategory(book, cover, true).done());
    // Files a reference to 序言 under the category; after reloading it is 封面's child and shares 序言's
    // entry id.
    ASSERT_TRUE(fileUnderCategory(book, cover, intro).done());
    PropertyPanel panel;
    panel.open(intro);
    panel.model().rights.readLevel = {"5", true};
    // The read level set on 序言 also reaches its child A09 after reloading, while 第一章 keeps 0.
    ASSERT_TRUE(panel.apply(book).done());

    // One entry in the bin to carry through the file.
    deleteToRecycleBin(book, byName(book.tree, "A11"), marks);
    ASSERT_TRUE(book.catalogChanged);
    // A successful save clears the changed flag.
    ASSERT_TRUE(savemldata(book, where, 0).ok());
    EXPECT_FALSE(book.catalogChanged);

    CatalogBook back;
    LoadResult loaded = iniloadtree(back, where.workingFolder / "mltreefile", back.tree, 0);
    // A load code of 1 is the success case; on any other code the message is shown.
    ASSERT_EQ(loaded.code, 1) << loaded.message;
    EXPECT_EQ(shape(back.tree), "序言(A09),第一章(A10),封面(序言)");
    EXPECT_EQ(shape(back.recycleBin), "A11");
    const CatalogNode* ref = back.tree.topLevel(2)->child(0);
    EXPECT_TRUE(ref->record().isReference());
    EXPECT_EQ(ref->record().entryId(), back.tree.topLevel(0)->record().entryId());
    EXPECT_TRUE(back.tree.topLevel(2)->record().isCategory());
    EXPECT_EQ(back.tree.topLevel(0)->record().readLevel(), 5);
    EXPECT_EQ(back.tree.topLevel(0)->child(0)->record().readLevel(), 5);
    EXPECT_EQ(back.tree.topLevel(1)->record().readLevel(), 0);

    // Sorting reaches the file too.
    sortCatalog(back, SortOrder::descending);
    CatalogLocation again = where;
    ASSERT_TRUE(savemldata(back, again, 0).ok());
    CatalogBook sorted;
    ASSERT_EQ(iniloadtree(sorted, where.workingFolder / "mltreefile", sorted.tree, 0).code, 1);
    EXPECT_EQ(shape(sorted.tree), shape(back.tree));
}

// Edits on a catalog of 50,000 entries stay linear: each of these walks the tree at most a few
// times (no timing asserted; a quadratic edit would make the test crawl).
TEST(EditingBuildBook, LargeCatalogEdits) {
    CatalogBook book;
    // 100 top-level entries with 499 children each make exactly 50000 entries.
    for (int i = 0; i < 100; ++i) {
        CatalogNode* top = book.tree.appendBulk(nullptr, "t" + std::to_string(i));
        for (int j = 0; j < 499; ++j)
            book.tree.appendBulk(top, "c" + std::to_string(j));
    }
    book.tree.finishBulk();
    ASSERT_EQ(book.tree.size(), kMaxEntries);
    deriveAllImages(book.tree);
    MarkSet marks;
    for (int k = 0; k < 20; ++k) {
        // Top-level entries sit every 500 indices, so index 2000k + 1 is always the first child of
        // top-level entry 4k.
        CatalogNode* n = book.tree.nodeAt(static_cast<std::size_t>(k) * 2000 + 1);
        moveDown(book, n);
        moveLeft(book, n);
        moveRight(book, n);
    }
    // A shift range from index 100 to 40000 inclusive marks 40000 - 100 + 1 = 39901 entries.
    marks.click(book.tree, book.tree.nodeAt(100), book.tree.nodeAt(40000), ClickKind::shift, true);
    EXPECT_EQ(marks.marked(book.tree).size(), 39901u);
    EditResult del = deleteToRecycleBin(book, book.tree.nodeAt(100), marks);
    ASSERT_TRUE(del.done());
    // Deleting moves the marked entries into the bin, so tree and bin together still hold every
    // entry.
    EXPECT_EQ(book.tree.size() + book.recycleBin.size(), kMaxEntries);
    ASSERT_TRUE(restoreAllFromBin(book, book.tree.firstTopLevel()).done());
    EXPECT_EQ(book.tree.size(), kMaxEntries);
    // After restoring everything the catalog is full again, so even an empty request is refused.
    EXPECT_TRUE(myaddml(book, AddRequest{}, {}).refused());
}
