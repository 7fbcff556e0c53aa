/*
 * Tests numberedName, which appends a zero-padded number to a prefix, and numberMarkedEntries,
 * which renames the marked entries in tree order from three text fields: prefix, start number and
 * digit count. Start or digit fields that are bad are replaced, and the corrected texts come back
 * in the result's fields. Without any marks nothing changes and the catalog is not flagged.
 */
#include <gtest/gtest.h>

#include "catalog/editing/marks.h"
#include "catalog/editing/numbering.h"
#include "editing_test_support.h"

using namespace edtest;

// digits is only a minimum width. 100 with 2 digits stays 100, 0 digits means no padding, and a
// very large width is capped.
TEST(EditingNumbering, NumberedNames) {
    struct Case {
        const char* prefix;
        long long n;
        int digits;
        const char* expected;
    } cases[] = {
        {"A", 9, 2, "A09"},
        {"A", 10, 2, "A10"},
        {"A", 100, 2, "A100"},
        {"", 7, 1, "7"},
        {"第", 3, 3, "第003"},
        {"x", 1, 0, "x1"},
        {"z", 1, 40, "z000000000000001"}, // at most 14 zeros
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(numberedName(G(c.prefix), c.n, c.digits)), c.expected);
}

TEST(EditingNumbering, MarkedEntriesInTreeOrder) {
    CatalogBook book;
    build(book.tree, "P\n\tq\n\tr\nS\nT\n");
    MarkSet marks;
    // Marked out of order: T first, then q and S.
    marks.click(book.tree, byName(book.tree, "T"), byName(book.tree, "q"), ClickKind::ctrl, true);
    marks.click(book.tree, byName(book.tree, "q"), byName(book.tree, "S"), ClickKind::ctrl, true);
    // The fields are the prefix, the start text and the digits text. Renaming follows tree order
    // q, S, T rather than click order, which gives A09, A10, A11, while r stays unmarked.
    NumberingResult r = numberMarkedEntries(book, marks, {G("A"), "9", "2"});
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.renamed, 3u);
    EXPECT_EQ(shape(book.tree), "P(A09,r),A10,A11");
    EXPECT_TRUE(book.catalogChanged);
}

TEST(EditingNumbering, FieldsThatAreNotNumbersAreReset) {
    struct Case {
        const char* start;
        const char* digits;
        const char* expected;
        const char* startAfter;
        const char* digitsAfter;
    } cases[] = {
        {"abc", "3", "N001,N002", "1", "3"}, {"5", "x", "N5,N6", "5", "1"},
        {"", "", "N1,N2", "1", "1"},         {" 12 ", "2", "N12,N13", " 12 ", "2"},
        {"-4", "2", "N01,N02", "1", "2"},
    };
    // "abc", "-4" and an empty start each fall back to 1. A bad or empty digits text falls back to
    // 1. " 12 " is read as 12 but is returned exactly as it was typed.
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, "a\nb\n");
        MarkSet marks;
        // A shift click from a to b marks both entries.
        marks.click(book.tree, byName(book.tree, "a"), byName(book.tree, "b"), ClickKind::shift,
                    true);
        NumberingResult r = numberMarkedEntries(book, marks, {G("N"), c.start, c.digits});
        EXPECT_EQ(shape(book.tree), c.expected) << c.start << "/" << c.digits;
        EXPECT_EQ(r.fields.start, c.startAfter);
        EXPECT_EQ(r.fields.digits, c.digitsAfter);
    }
}

TEST(EditingNumbering, WithoutMarksNothingHappens) {
    CatalogBook book;
    build(book.tree, "a\n");
    MarkSet marks;
    NumberingResult r = numberMarkedEntries(book, marks, {G("A"), "1", "1"});
    // With nothing marked the call returns nothing and renames no entry.
    EXPECT_EQ(r.outcome, EditOutcome::nothing);
    EXPECT_EQ(shape(book.tree), "a");
    EXPECT_FALSE(book.catalogChanged);
}
