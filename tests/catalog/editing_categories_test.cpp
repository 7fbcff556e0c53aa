/*
 * Tests the category commands: marking an entry as a category and clearing it, listing every
 * category into a flat picker tree, and filing entries under a category as references, either one
 * at a time or all recently modified ones at once. Each test builds a CatalogBook from an indented
 * text outline, finds nodes by name, and checks the tree's shape string, the EditResult outcome
 * and message, and the book's catalogChanged flag. Modified times are set relative to one fixed
 * instant, kNow, so the recent-entry filter sees exact ages in days.
 */
#include <gtest/gtest.h>

#include "catalog/editing/categories.h"
#include "editing_test_support.h"
#include "shell/delphi_time.h"

using namespace edtest;

namespace {

// A fixed reference instant. It is passed to fileRecentUnderCategory so that the age cutoff never
// depends on the real clock. One unit of this value is one day.
const double kNow = qk::dtime::encode({2026, 5, 10, 12, 0, 0});

// Stamps the node's record with a modified time that many days before kNow, written in the
// standard text form. Fractional days such as 0.5 give half a day.
void modifiedDaysAgo(CatalogNode* n, double days) {
    n->record().setModified(qk::dtime::formatStandard(kNow - days));
}

} // namespace

TEST(EditingCategories, SetAndClearWithTheirMessages) {
    CatalogBook book;
    build(book.tree, "A\n");
    CatalogNode* a = byName(book.tree, "A");
    // Setting the category returns a done result and also raises catalogChanged on the book.
    EditResult set = setCategory(book, a, true);
    EXPECT_TRUE(set.done());
    EXPECT_EQ(set.message, "设置成功!在添加到分类目录中将可选择该目录");
    EXPECT_TRUE(a->record().isCategory());
    EXPECT_EQ(a->record().bytes()[344], 1);
    EXPECT_TRUE(book.catalogChanged);

    // The flag is reset here so the clear step has to prove on its own that it sets
    // catalogChanged.
    book.catalogChanged = false;
    EditResult cleared = setCategory(book, a, false);
    EXPECT_EQ(cleared.message, "取消成功!");
    EXPECT_FALSE(a->record().isCategory());
    EXPECT_TRUE(book.catalogChanged);

    // A null entry is answered with its own refusal message.
    EXPECT_EQ(setCategory(book, nullptr, true).message, "请先新建目录!");
}

TEST(EditingCategories, PickerListsCategoriesWithTheirIndex) {
    CatalogBook book;
    // Cat1 is a child of A and Cat2 is top level, yet the picker lists both side by side, whatever
    // their nesting.
    build(book.tree, "A\n\tCat1\nB\nCat2\n");
    CatalogTree picker;
    // While no entry is a category the picker stays empty and the call is refused with a hint.
    EditResult none = fillCategoryPicker(book.tree, picker);
    EXPECT_TRUE(none.refused());
    EXPECT_EQ(none.message, "还没有分类目录，请在目录框点右键进行选择");
    EXPECT_TRUE(picker.empty());

    byName(book.tree, "Cat1")->record().setCategory(true);
    byName(book.tree, "Cat2")->record().setCategory(true);
    ASSERT_TRUE(fillCategoryPicker(book.tree, picker).done());
    EXPECT_EQ(shape(picker), "Cat1,Cat2");
    // Each picker node's dataLength holds the category's position in tree order: A=0, Cat1=1, B=2,
    // Cat2=3.
    EXPECT_EQ(picker.topLevel(0)->record().dataLength(), 1);
    EXPECT_EQ(picker.topLevel(1)->record().dataLength(), 3);
    // categoryOfPick maps that stored position back to the catalog node, but only while the node
    // there is still a category.
    EXPECT_EQ(categoryOfPick(book.tree, picker.topLevel(1)), byName(book.tree, "Cat2"));
    // The catalog changed under the picker: the stale index finds nothing.
    byName(book.tree, "Cat2")->record().setCategory(false);
    EXPECT_EQ(categoryOfPick(book.tree, picker.topLevel(1)), nullptr);
}

TEST(EditingCategories, FilingTheSelectedEntryMakesAReference) {
    CatalogBook book;
    build(book.tree, "Cat\n\told\nEntry\n");
    CatalogNode* cat = byName(book.tree, "Cat");
    cat->record().setCategory(true);
    CatalogNode* entry = byName(book.tree, "Entry");
    entry->record().setCategory(true); // even a category is filed as a plain reference
    // Cat already has a child, old, and the new reference is placed before it, as the expected
    // shape shows.
    EditResult r = fileUnderCategory(book, cat, entry);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(shape(book.tree), "Cat(Entry,old),Entry");
    // The new node carries the source's entry id, but it is flagged as a reference and not as a
    // category.
    const EntryRecord& ref = r.node->record();
    EXPECT_EQ(ref.entryId(), entry->record().entryId());
    EXPECT_FALSE(ref.isCategory());
    EXPECT_TRUE(ref.isReference());
    EXPECT_TRUE(book.catalogChanged);
}

TEST(EditingCategories, FilingRecentEntries) {
    struct Case {
        const char* days;
        const char* expected;
        std::size_t filed;
    } cases[] = {
        // Within 2 days: e1 (1 day) and e3 (0.5 day), each filed first: reversed order.
        {"2", "Cat(e3,e1,Here),e1,e2,e3,Ref,Here,Other", 2},
        {"not a number", "Cat(e3,e1,Here),e1,e2,e3,Ref,Here,Other", 2},
        {"10", "Cat(e3,e2,e1,Here),e1,e2,e3,Ref,Here,Other", 3},
        {"0", "Cat(Here),e1,e2,e3,Ref,Here,Other", 0},
    };
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, "Cat\n\tHere\ne1\ne2\ne3\nRef\nHere\nOther\n");
        CatalogNode* cat = byName(book.tree, "Cat");
        cat->record().setCategory(true);
        // Every node starts 30 days old, so only the ages set below can fall inside the shorter
        // windows. With "10", e2 at 5 days also qualifies.
        for (CatalogNode* n : book.tree.order())
            modifiedDaysAgo(n, 30);
        modifiedDaysAgo(byName(book.tree, "e1"), 1);
        modifiedDaysAgo(byName(book.tree, "e2"), 5);
        modifiedDaysAgo(byName(book.tree, "e3"), 0.5);
        // Recent, but a reference, an entry already filed, and a category.
        CatalogNode* ref = byName(book.tree, "Ref");
        ref->record().setReference(true);
        modifiedDaysAgo(ref, 0.1);
        modifiedDaysAgo(book.tree.nodeAt(6), 0.1); // the top-level "Here"
        CatalogNode* other = byName(book.tree, "Other");
        other->record().setCategory(true);
        modifiedDaysAgo(other, 0.1);
        modifiedDaysAgo(cat, 0.1);

        // The day text is parsed by the function itself. "not a number" behaves like "2", and "0"
        // files nothing.
        FilingResult r = fileRecentUnderCategory(book, cat, c.days, kNow);
        EXPECT_EQ(shape(book.tree), c.expected) << c.days;
        EXPECT_EQ(r.filed, c.filed) << c.days;
        // catalogChanged is raised only when at least one entry was actually filed.
        EXPECT_EQ(book.catalogChanged, c.filed > 0);
        // Apart from the Here that was already there, every child of Cat must be a reference.
        for (std::size_t i = 0; i < cat->childCount(); ++i)
            if (cat->child(i)->name() != "Here") {
                EXPECT_TRUE(cat->child(i)->record().isReference());
            }
    }
}
