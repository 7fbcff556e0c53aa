/*
 * Tests the commands that move entries. These are the six buttons (moveUp, moveDown, moveLeft,
 * moveRight, moveTop, moveBottom), the general Treemove with its three modes, drag and drop
 * through dropMode and dropEntry, copying a subtree into another tree with treeitemmove, and
 * getchildnum. Each case rebuilds a fresh book and compares the tree's shape string. A move that
 * cannot happen must return EditOutcome::nothing and leave catalogChanged false.
 * recordsFollowNames must hold after every move. Parent images switch between branch and default
 * as children come and go, unless the record has a chosen icon.
 */
#include <gtest/gtest.h>

#include <functional>

#include "catalog/editing/move_entry.h"
#include "editing_test_support.h"

using namespace edtest;

namespace {

// A holds a1 to a3, B holds b1, which holds the only grandchild b11, and C comes last.
constexpr const char* kBook = "A\n\ta1\n\ta2\n\ta3\nB\n\tb1\n\t\tb11\nC\n";

using ButtonMove = EditResult (*)(CatalogBook&, CatalogNode*);

} // namespace

TEST(EditingMove, ButtonMoves) {
    struct Case {
        const char* what;
        ButtonMove move;
        const char* node;
        const char* expected; // empty: nothing happens
    } cases[] = {
        {"up", moveUp, "a2", "A(a2,a1,a3),B(b1(b11)),C"},
        {"up first", moveUp, "a1", ""},
        {"down", moveDown, "a2", "A(a1,a3,a2),B(b1(b11)),C"},
        {"down last", moveDown, "a3", ""},
        {"left to parent's next", moveLeft, "a2", "A(a1,a3),a2,B(b1(b11)),C"},
        {"left of last under grandparent", moveLeft, "b11", "A(a1,a2,a3),B(b1,b11),C"},
        {"left top level", moveLeft, "B", ""},
        {"right", moveRight, "a2", "A(a1(a2),a3),B(b1(b11)),C"},
        {"right first", moveRight, "a1", ""},
        {"top", moveTop, "a3", "A(a3,a1,a2),B(b1(b11)),C"},
        {"top first", moveTop, "A", ""},
        {"top level top", moveTop, "C", "C,A(a1,a2,a3),B(b1(b11))"},
        {"bottom", moveBottom, "a1", "A(a2,a3,a1),B(b1(b11)),C"},
        {"bottom top level", moveBottom, "A", "B(b1(b11)),C,A(a1,a2,a3)"},
        {"bottom last", moveBottom, "C", ""},
    };
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, kBook);
        std::string before = shape(book.tree);
        CatalogNode* node = byName(book.tree, c.node);
        EditResult r = c.move(book, node);
        // An empty expected string marks the edge cases: the first entry for up, right or top, the
        // last entry for down or bottom, and a top-level entry for left.
        if (*c.expected == 0) {
            EXPECT_EQ(r.outcome, EditOutcome::nothing) << c.what;
            EXPECT_EQ(shape(book.tree), before) << c.what;
            EXPECT_FALSE(book.catalogChanged) << c.what;
        } else {
            EXPECT_TRUE(r.done()) << c.what;
            EXPECT_EQ(shape(book.tree), c.expected) << c.what;
            EXPECT_TRUE(book.catalogChanged) << c.what;
            // A real move raises notUploaded as well as catalogChanged.
            EXPECT_TRUE(book.notUploaded) << c.what;
        }
        // The selection stays on the entry the button was used on.
        EXPECT_EQ(r.node, node) << c.what;
        EXPECT_TRUE(recordsFollowNames(book.tree)) << c.what;
    }
}

TEST(EditingMove, LastChildLeftWithoutGrandparentBecomesLastTopLevel) {
    CatalogBook book;
    build(book.tree, "A\n\ta1\n\ta2\nB\n");
    // A has a next sibling, so a2 goes before it; with A last it goes to the end.
    moveLeft(book, byName(book.tree, "a2"));
    EXPECT_EQ(shape(book.tree), "A(a1),a2,B");

    CatalogBook last;
    build(last.tree, "A\nB\n\tb1\n\tb2\n");
    // Without a grandparent, a last child moved left goes to the very end of the top level.
    moveLeft(last, byName(last.tree, "b2"));
    EXPECT_EQ(shape(last.tree), "A,B(b1),b2");
}

TEST(EditingMove, CommandsWithoutAnEntryAreRefused) {
    CatalogBook book;
    for (ButtonMove m : {moveUp, moveDown, moveLeft, moveRight, moveTop, moveBottom}) {
        // Every button refuses a null entry with the same message.
        EditResult r = m(book, nullptr);
        EXPECT_TRUE(r.refused());
        EXPECT_EQ(r.message, "请先新建目录!");
    }
}

TEST(EditingMove, TreemoveModes) {
    // addSibling appends after the target's last sibling, so C gives a1 at the top-level end and
    // b1 gives a1 after b1 under B. addChild appends under the target. insertBefore places the
    // node just before the target, or at the top-level end when there is no target.
    struct Case {
        const char* node;
        const char* target; // nullptr: no target
        MoveMode mode;
        const char* expected;
    } cases[] = {
        {"a1", "C", MoveMode::addSibling, "A(a2,a3),B(b1(b11)),C,a1"},
        {"a1", "b1", MoveMode::addSibling, "A(a2,a3),B(b1(b11),a1),C"},
        {"a1", "C", MoveMode::addChild, "A(a2,a3),B(b1(b11)),C(a1)"},
        {"a1", "b11", MoveMode::insertBefore, "A(a2,a3),B(b1(a1,b11)),C"},
        {"B", nullptr, MoveMode::insertBefore, "A(a1,a2,a3),C,B(b1(b11))"},
        {"A", "a2", MoveMode::addChild, "A(a1,a2,a3),B(b1(b11)),C"}, // into itself: nothing
        {"A", "A", MoveMode::addChild, "A(a1,a2,a3),B(b1(b11)),C"},  // onto itself: nothing
    };
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, kBook);
        CatalogNode* target = c.target ? byName(book.tree, c.target) : nullptr;
        EditResult r = Treemove(book, byName(book.tree, c.node), target, c.mode);
        EXPECT_EQ(shape(book.tree), c.expected) << c.node << " -> " << (c.target ? c.target : "-");
        // The done outcome and catalogChanged must agree, so the refused self-moves change neither
        // of them.
        EXPECT_EQ(r.done(), book.catalogChanged);
        EXPECT_TRUE(recordsFollowNames(book.tree));
    }
}

TEST(EditingMove, DropPositionDecidesTheMode) {
    struct Case {
        DropHit hit;
        MoveMode mode;
        const char* expected;
    } cases[] = {
        {DropHit::label, MoveMode::addChild, "A(a2,a3),B(b1(b11)),C(a1)"},
        {DropHit::rightOfLabel, MoveMode::addChild, "A(a2,a3),B(b1(b11)),C(a1)"},
        {DropHit::button, MoveMode::insertBefore, "A(a2,a3),B(b1(b11)),a1,C"},
        {DropHit::icon, MoveMode::insertBefore, "A(a2,a3),B(b1(b11)),a1,C"},
        {DropHit::indent, MoveMode::insertBefore, "A(a2,a3),B(b1(b11)),a1,C"},
        {DropHit::nowhere, MoveMode::addSibling, "A(a2,a3),B(b1(b11)),C,a1"},
    };
    // Hits on the label, or to the right of it, drop a1 into C as a child. Hits on the button,
    // icon or indent insert it before C. A drop on nothing appends it after C.
    for (const auto& c : cases) {
        EXPECT_EQ(dropMode(c.hit), c.mode);
        CatalogBook book;
        build(book.tree, kBook);
        EditResult r = dropEntry(book, byName(book.tree, "a1"), byName(book.tree, "C"), c.hit);
        EXPECT_TRUE(r.done());
        EXPECT_EQ(shape(book.tree), c.expected);
    }
    CatalogBook book;
    build(book.tree, kBook);
    // Dropping an entry onto itself does nothing and raises no change flag.
    EXPECT_EQ(
        dropEntry(book, byName(book.tree, "a1"), byName(book.tree, "a1"), DropHit::label).outcome,
        EditOutcome::nothing);
    EXPECT_FALSE(book.catalogChanged);
}

TEST(EditingMove, ParentsImagesFollowTheirChildren) {
    CatalogBook book;
    build(book.tree, "A\n\ta1\nB\n");
    CatalogNode* a = byName(book.tree, "A");
    CatalogNode* b = byName(book.tree, "B");
    // Images are derived when the tree is built: A has a child so it is a branch, and B is a leaf
    // with the default image.
    ASSERT_EQ(a->imageIndex, kImageBranch);
    ASSERT_EQ(b->imageIndex, kImageDefault);
    Treemove(book, byName(book.tree, "a1"), b, MoveMode::addChild);
    EXPECT_EQ(a->imageIndex, kImageDefault);
    EXPECT_EQ(b->imageIndex, kImageBranch);

    // A chosen icon stays whatever the children do.
    a->record().setImageIndex(5);
    // deriveImage runs again after the record's image index is set, so the chosen icon is shown
    // right away.
    deriveImage(a);
    Treemove(book, byName(book.tree, "a1"), a, MoveMode::addChild);
    EXPECT_EQ(a->imageIndex, 5);
    EXPECT_EQ(b->imageIndex, kImageDefault);
}

TEST(EditingMove, NoDragFlag) {
    CatalogBook book;
    build(book.tree, "A\n");
    CatalogNode* a = byName(book.tree, "A");
    // Only a node whose record has the no-drag flag unset may start a drag, and null never may.
    EXPECT_TRUE(canStartDrag(a));
    a->record().setNoDrag(1);
    EXPECT_FALSE(canStartDrag(a));
    EXPECT_FALSE(canStartDrag(nullptr));
}

TEST(EditingMove, TreeitemmoveCopiesIntoAnotherTree) {
    struct Case {
        // attach 1 inserts before the anchor, or first when there is no anchor. attach 2 adds the
        // copy as the anchor's child. attach 0 appends at the end of the top level. withSub false
        // copies B without its children.
        int attach;
        const char* anchor;
        bool withSub;
        const char* expected;
    } cases[] = {
        {1, "Y", true, "X,B(b1(b11)),Y"},  {1, nullptr, true, "B(b1(b11)),X,Y"},
        {2, "X", true, "X(B(b1(b11))),Y"}, {0, "X", true, "X,Y,B(b1(b11))"},
        {0, nullptr, false, "X,Y,B"},
    };
    for (const auto& c : cases) {
        CatalogBook book;
        build(book.tree, kBook);
        CatalogTree other;
        build(other, "X\nY\n");
        CatalogNode* anchor = c.anchor ? byName(other, c.anchor) : nullptr;
        CatalogNode* added =
            treeitemmove(*byName(book.tree, "B"), other, true, c.attach, anchor, c.withSub);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(shape(other), c.expected);
        EXPECT_TRUE(recordsFollowNames(other));
        // A copy: the source keeps its nodes.
        EXPECT_EQ(shape(book.tree), "A(a1,a2,a3),B(b1(b11)),C");
    }
    CatalogBook book;
    build(book.tree, kBook);
    CatalogTree other;
    // With the third argument false the copy gets an empty entry id. withSub is left at its
    // default, which still brings b11 along.
    CatalogNode* bare = treeitemmove(*byName(book.tree, "b1"), other, false, 0, nullptr);
    EXPECT_EQ(bare->record().entryId(), "");
    EXPECT_EQ(shape(other), "b1(b11)");
}

TEST(EditingMove, Getchildnum) {
    CatalogBook book;
    build(book.tree, kBook);
    // getchildnum counts every descendant, so B with b1 and grandchild b11 gives 2, and null gives
    // 0.
    EXPECT_EQ(getchildnum(byName(book.tree, "A")), 3u);
    EXPECT_EQ(getchildnum(byName(book.tree, "B")), 2u);
    EXPECT_EQ(getchildnum(byName(book.tree, "C")), 0u);
    EXPECT_EQ(getchildnum(nullptr), 0u);
}

TEST(EditingMove, NodesOfAnotherTreeAreLeftAlone) {
    // Moves act only on nodes of book.tree. A recycle-bin node given as the source, the target or
    // a button's entry leaves both trees untouched.
    CatalogBook book;
    build(book.tree, "A\nB\n");
    build(book.recycleBin, "X\n\tx1\n");
    CatalogNode* x = byName(book.recycleBin, "X");
    EXPECT_EQ(Treemove(book, x, byName(book.tree, "A"), MoveMode::addChild).outcome,
              EditOutcome::nothing);
    EXPECT_EQ(Treemove(book, byName(book.tree, "A"), x, MoveMode::addChild).outcome,
              EditOutcome::nothing);
    EXPECT_EQ(moveLeft(book, byName(book.recycleBin, "x1")).outcome, EditOutcome::nothing);
    EXPECT_EQ(shape(book.tree), "A,B");
    EXPECT_EQ(shape(book.recycleBin), "X(x1)");
    // The unchanged sizes show that nothing was copied across either.
    EXPECT_EQ(book.tree.size(), 2u);
    EXPECT_EQ(book.recycleBin.size(), 2u);
    EXPECT_FALSE(book.catalogChanged);
}
