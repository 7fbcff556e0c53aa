/*
 * Tests MarkSet, the multi-selection of catalog entries driven by clicks. A ctrl click adds both
 * the clicked and the current entry, a shift click marks the range between them in tree order, and
 * a plain click clears every mark. The tests also check that marking swaps node images to
 * kImageMarked and back, that shift ranges skip entries with a password marker, that the caller's
 * permission flag gates marking, and that changes reach tree observers. Marked entries are always
 * read back in tree order.
 */
#include <gtest/gtest.h>

#include "catalog/editing/marks.h"
#include "catalog/properties/session_rights.h"
#include "editing_test_support.h"

using namespace edtest;

namespace {

// A holds a1 and a2, then B, C and D sit at top level. Tree order is A, a1, a2, B, C, D.
constexpr const char* kBook = "A\n\ta1\n\ta2\nB\nC\nD\n";

// Joins the names in the order MarkSet::marked returns them. The expected strings show that this
// is tree order, whatever order the clicks came in.
std::string markedNames(const MarkSet& marks, const CatalogTree& tree) {
    std::string s;
    for (CatalogNode* n : marks.marked(tree)) {
        if (!s.empty()) s += ",";
        s += U(n->name());
    }
    return s;
}

} // namespace

TEST(EditingMarks, CtrlShiftAndPlainClicks) {
    struct Step {
        ClickKind kind;
        const char* current;
        const char* clicked;
        const char* marked;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"ctrl marks clicked and current", {{ClickKind::ctrl, "A", "C", "A,C"}}},
        {"ctrl adds up",
         {{ClickKind::ctrl, "A", "C", "A,C"}, {ClickKind::ctrl, "C", "D", "A,C,D"}}},
        {"shift marks the range in tree order", {{ClickKind::shift, "a1", "C", "a1,a2,B,C"}}},
        {"shift backwards", {{ClickKind::shift, "C", "a2", "a2,B,C"}}},
        {"plain clears",
         {{ClickKind::shift, "A", "D", "A,a1,a2,B,C,D"}, {ClickKind::plain, "D", "B", ""}}},
    };
    // The steps of one case share a single MarkSet, so ctrl clicks add up across steps.
    for (const auto& c : cases) {
        CatalogTree tree;
        build(tree, kBook);
        MarkSet marks;
        for (const Step& s : c.steps) {
            // The last argument is the permission to mark, and every case here allows it.
            marks.click(tree, byName(tree, s.current), byName(tree, s.clicked), s.kind, true);
            EXPECT_EQ(markedNames(marks, tree), s.marked) << c.what;
        }
    }
}

TEST(EditingMarks, ImagesShowTheMarkAndComeBack) {
    CatalogTree tree;
    build(tree, kBook);
    MarkSet marks;
    CatalogNode* a = byName(tree, "A");
    CatalogNode* b = byName(tree, "B");
    marks.click(tree, a, b, ClickKind::ctrl, true);
    EXPECT_EQ(a->imageIndex, kImageMarked);
    EXPECT_EQ(b->imageIndex, kImageMarked);
    EXPECT_TRUE(marks.groupInProgress());
    // The value is 3, which is B's position in tree order: A=0, a1=1, a2=2, B=3.
    EXPECT_EQ(marks.lastMarked(), 3);
    marks.click(tree, b, a, ClickKind::plain, true);
    // Once the marks are cleared, each image falls back to what its node's shape implies. A has
    // children so it shows a branch, and B is a leaf.
    EXPECT_EQ(a->imageIndex, kImageBranch);
    EXPECT_EQ(b->imageIndex, kImageDefault);
    EXPECT_FALSE(marks.groupInProgress());
    EXPECT_FALSE(marks.any());
}

TEST(EditingMarks, ShiftSkipsEntriesWithAPasswordMarker) {
    CatalogTree tree;
    build(tree, kBook);
    // Both markers are nonzero, so a2 and B drop out of the A..C range while a1 and C stay in it.
    byName(tree, "a2")->record().setPasswordMarker(21);
    byName(tree, "B")->record().setPasswordMarker(20);
    MarkSet marks;
    marks.click(tree, byName(tree, "A"), byName(tree, "C"), ClickKind::shift, true);
    EXPECT_EQ(markedNames(marks, tree), "A,a1,B,C");
}

TEST(EditingMarks, OnlyUsersWhoMayEditMark) {
    struct Case {
        bool reader;
        std::uint8_t userEdit, entryEdit;
        bool may;
    } cases[] = {
        {false, 0, 200, true}, // an author always may
        {true, 0, 0, false},   // a reader without an editing level never
        {true, 5, 5, true},    {true, 5, 6, false}, {true, 255, 0, true},
    };
    for (const auto& c : cases) {
        SessionRights rights;
        rights.readerMode = c.reader;
        rights.editLevel = c.userEdit;
        CatalogTree tree;
        build(tree, kBook);
        CatalogNode* b = byName(tree, "B");
        b->record().setEditLevel(c.entryEdit);
        // Authors may always edit. A reader may only when their level is at least the entry's: 5
        // against 5 passes, 5 against 6 fails, and 255 against 0 passes.
        bool may = mayEdit(rights, b->record());
        EXPECT_EQ(may, c.may);
        MarkSet marks;
        // When may is false the ctrl click marks nothing at all, not even the current entry A.
        marks.click(tree, byName(tree, "A"), b, ClickKind::ctrl, may);
        EXPECT_EQ(marks.any(), c.may);
    }
}

TEST(EditingMarks, MarkingTellsObservers) {
    CatalogTree tree;
    build(tree, kBook);
    Recorder rec;
    tree.addObserver(&rec);
    MarkSet marks;
    marks.click(tree, byName(tree, "A"), byName(tree, "B"), ClickKind::ctrl, true);
    // Marking is reported to observers as a kChangeRecord change.
    EXPECT_TRUE(rec.saw(kChangeRecord));
    // The recorder is detached before it leaves scope, so the tree never keeps a pointer to a
    // destroyed observer.
    tree.removeObserver(&rec);
}
