/*
 * Tests renaming an entry and the counts report. Each rename case builds a one-entry tree named
 * old and attaches a Recorder, then renames through the GBK helper. It checks four things
 * together: the stored name, the result, the book's changed flag and the name-change notification.
 */
#include <gtest/gtest.h>

#include "catalog/editing/counts.h"
#include "catalog/editing/rename_entry.h"
#include "editing_test_support.h"

using namespace edtest;

// Spaces are trimmed and CR/LF removed before the no-change test, so input that is empty after
// cleaning, or equal to the current name, leaves old in place.
TEST(EditingRename, StoresTheNameAndMarksTheCatalog) {
    struct Case {
        const char* input;
        const char* expected;
        bool changed;
    } cases[] = {
        {"新名字", "新名字", true},         {"  padded  ", "padded", true},
        {"two\r\nlines", "twolines", true}, {"", "old", false},
        {"  \r\n ", "old", false},          {"old", "old", false},
    };
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, "old\n");
        Recorder rec;
        book.tree.addObserver(&rec);
        EditResult r = renameEntry(book, book.tree.firstTopLevel(), G(c.input));
        EXPECT_EQ(U(book.tree.firstTopLevel()->name()), c.expected) << c.input;
        EXPECT_EQ(r.done(), c.changed) << c.input;
        EXPECT_EQ(book.catalogChanged, c.changed) << c.input;
        EXPECT_EQ(rec.saw(kChangeName), c.changed) << c.input;
        book.tree.removeObserver(&rec);
    }
    CatalogBook empty;
    EXPECT_TRUE(renameEntry(empty, nullptr, "x").refused());
}

// In A, a1, a11, a2, B the counts for a1 are: total 5, children 1 (a11), one entry (A) before it.
// For A, children is 3 because a11 is counted, so every descendant is included.
TEST(EditingCounts, Message) {
    CatalogBook book;
    build(book.tree, "A\n\ta1\n\t\ta11\n\ta2\nB\n");
    EditResult r = countsMessage(book.tree, byName(book.tree, "a1"));
    EXPECT_EQ(r.message, "目录总数：5\n当前目录的子目录数：1\n当前目录前面的目录数：1");
    CatalogCounts c = countEntries(book.tree, byName(book.tree, "A"));
    EXPECT_EQ(c.total, 5u);
    EXPECT_EQ(c.children, 3u);
    EXPECT_EQ(c.before, 0u);
    EXPECT_FALSE(book.catalogChanged);

    CatalogBook empty;
    EXPECT_EQ(countsMessage(empty.tree, nullptr).message, "请先新建目录!");
}
