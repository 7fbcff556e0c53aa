/*
 * Tests the catalog tree and its tab-indented text form. The helpers above the tests render a tree
 * as a compact nested string, find nodes by name, fill a tree from text and log observer flags, so
 * each test can compare whole shapes in one assertion. The tests cover where each attach mode
 * places a node, how the tree-order index tracks edits, moves that keep subtrees and refuse
 * cycles, copying and adopting between trees, and the order of change notifications. They also
 * check deep chains, reading and writing the text form, and a long run of seeded random edits
 * checked against a recursive walk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/catalog_tree.h"
#include "catalog/tree_text.h"

using namespace qk::catalog;

namespace {

// "A(a1,a2),B" style description of a tree, to compare shapes compactly.
std::string shape(const CatalogNode* n) {
    // Writes the node's name, then its children's shapes in parentheses joined by commas; a leaf
    // gets no parentheses, so "B" and "B(N)" tell a childless node from a parent, and an empty
    // name shows as nothing, as in "A,,B".
    std::string s = n->name();
    if (n->hasChildren()) {
        s += "(";
        for (std::size_t i = 0; i < n->childCount(); ++i) {
            if (i) s += ",";
            s += shape(n->child(i));
        }
        s += ")";
    }
    return s;
}

std::string shape(const CatalogTree& t) {
    // Joins the top-level shapes with commas, so an empty tree gives the empty string.
    std::string s;
    for (std::size_t i = 0; i < t.topLevelCount(); ++i) {
        if (i) s += ",";
        s += shape(t.topLevel(i));
    }
    return s;
}

// Scans order() linearly and returns the first match, so with duplicate names the earliest node in
// tree order wins; returns nullptr when no node has the name, and the tests rely on unique names.
CatalogNode* byName(const CatalogTree& t, const std::string& name) {
    for (CatalogNode* n : t.order())
        if (n->name() == name) return n;
    return nullptr;
}

void build(CatalogTree& t, std::string_view text) {
    readTreeText(text, t);
}

// Keeps the flags from the before and after notifications in separate lists, so a test can see
// which changes announce themselves in advance; the node argument is ignored.
struct Recorder : CatalogObserver {
    std::vector<unsigned> before, after;
    void catalogAboutToChange(unsigned flags, const CatalogNode*) override {
        before.push_back(flags);
    }
    void catalogChanged(unsigned flags, const CatalogNode*) override { after.push_back(flags); }
};

} // namespace

// Add and AddChild put the new node last among the anchor's siblings or children, not just after
// the anchor: Add on a1 gives "A(a1,a2,N)". AddFirst makes it the first sibling, Insert puts it
// right before the anchor, and a null anchor works at the top level (Add at the end, Insert at the
// front).
TEST(CatalogTree, InsertModesFollowTheTreeAttachModes) {
    struct Case {
        Attach mode;
        const char* anchor;
        const char* expected;
    } cases[] = {
        {Attach::Add, "a1", "A(a1,a2,N),B"},     {Attach::AddFirst, "a2", "A(N,a1,a2),B"},
        {Attach::AddChild, "A", "A(a1,a2,N),B"}, {Attach::AddChildFirst, "A", "A(N,a1,a2),B"},
        {Attach::Insert, "a2", "A(a1,N,a2),B"},  {Attach::Insert, "A", "N,A(a1,a2),B"},
        {Attach::Add, "B", "A(a1,a2),B,N"},      {Attach::AddChild, "B", "A(a1,a2),B(N)"},
        {Attach::Add, nullptr, "A(a1,a2),B,N"},  {Attach::Insert, nullptr, "N,A(a1,a2),B"},
    };
    for (const auto& c : cases) {
        CatalogTree t;
        // Each case rebuilds the same four-node tree, so earlier inserts cannot shift a later
        // case.
        build(t, "A\r\n\ta1\r\n\ta2\r\nB\r\n");
        CatalogNode* anchor = c.anchor ? byName(t, c.anchor) : nullptr;
        CatalogNode* n = t.insert(anchor, c.mode, "N", EntryRecord{});
        EXPECT_EQ(shape(t), c.expected)
            << static_cast<int>(c.mode) << " " << (c.anchor ? c.anchor : "-");
        EXPECT_EQ(t.size(), 5u);
        // Checks that the index of the new node and the lookup by index agree wherever the node
        // landed.
        EXPECT_EQ(t.nodeAt(t.indexOf(n)), n);
    }
}

TEST(CatalogTree, IndexIsTreeOrderAndFollowsEdits) {
    CatalogTree t;
    build(t, "A\r\n\ta1\r\n\t\tx\r\n\ta2\r\nB\r\n");
    std::vector<std::string> names;
    for (auto* n : t.order())
        names.push_back(n->name());
    // Tree order is preorder: a parent comes before its children, and a whole subtree comes before
    // the next sibling.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a1", "x", "a2", "B"}));
    CatalogNode* b = byName(t, "B");
    EXPECT_EQ(t.indexOf(b), 4u);
    t.insert(byName(t, "A"), Attach::Insert, "first", EntryRecord{});
    // Inserting one node before A shifts every later index by one, so B moves from 4 to 5.
    EXPECT_EQ(t.indexOf(b), 5u);
    EXPECT_EQ(t.nodeAt(0)->name(), "first");
    EXPECT_EQ(t.nodeAt(99), nullptr);
    // Levels count from 0 at the top, so x, under A and a1, is level 2.
    EXPECT_EQ(byName(t, "x")->level(), 2);
    // Counts every node below A, not only its children: a1, x and a2 make 3.
    EXPECT_EQ(byName(t, "A")->descendantCount(), 3u);
    EXPECT_EQ(byName(t, "a1")->parent()->name(), "A");
    EXPECT_EQ(byName(t, "A")->parent(), nullptr);
    EXPECT_EQ(byName(t, "a2")->previousSibling()->name(), "a1");
    EXPECT_EQ(byName(t, "a1")->nextSibling()->name(), "a2");
    CatalogTree other;
    // A node that belongs to another tree gets the all-ones size_t rather than an index.
    EXPECT_EQ(other.indexOf(b), static_cast<std::size_t>(-1));
}

TEST(CatalogTree, MovesKeepSubtreesAndRefuseCycles) {
    CatalogTree t;
    build(t, "A\r\n\ta1\r\n\t\tx\r\n\ta2\r\nB\r\n");
    EXPECT_TRUE(t.move(byName(t, "a1"), byName(t, "B"), Attach::AddChild));
    EXPECT_EQ(shape(t), "A(a2),B(a1(x))");
    // Moving B under x would put B inside its own subtree, so the move is refused and the tree
    // keeps its shape.
    EXPECT_FALSE(t.move(byName(t, "B"), byName(t, "x"), Attach::AddChild));
    EXPECT_FALSE(t.move(byName(t, "B"), byName(t, "B"), Attach::Insert));
    // Moving B before A carries a1 and x along with it.
    EXPECT_TRUE(t.move(byName(t, "B"), byName(t, "A"), Attach::Insert));
    EXPECT_EQ(shape(t), "B(a1(x)),A(a2)");
    EXPECT_EQ(t.size(), 5u);
    // Removing B drops its whole subtree (B, a1, x), which leaves 2 of the 5 nodes.
    t.remove(byName(t, "B"));
    EXPECT_EQ(shape(t), "A(a2)");
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t.indexOf(byName(t, "a2")), 1u);
}

TEST(CatalogTree, CopyAndAdoptCarryRecords) {
    CatalogTree t;
    build(t, "A\r\n\ta1\r\nB\r\n");
    byName(t, "a1")->record().setEntryId("{a1}");
    // The copy is detached, so the source tree still has 3 nodes afterwards, while the copied a1
    // keeps its entry id.
    auto copy = CatalogTree::copySubtree(*byName(t, "A"));
    CatalogTree bin;
    bin.attach(std::move(copy), nullptr, Attach::AddFirst);
    EXPECT_EQ(shape(bin), "A(a1)");
    EXPECT_EQ(byName(bin, "a1")->record().entryId(), "{a1}");
    EXPECT_EQ(t.size(), 3u);

    CatalogTree other;
    build(other, "X\r\nY\r\n");
    // Every top-level node of the other tree moves under B in order, which leaves that tree empty;
    // Y ends at index 4 in A, a1, B, X, Y.
    t.adoptAsChildren(other, byName(t, "B"));
    EXPECT_EQ(shape(t), "A(a1),B(X,Y)");
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(t.size(), 5u);
    EXPECT_EQ(t.indexOf(byName(t, "Y")), 4u);

    // The earlier copy of A(a1) in bin does not survive: afterwards bin holds exactly t's five
    // nodes, and t is empty.
    bin.adopt(t);
    EXPECT_EQ(shape(bin), "A(a1),B(X,Y)");
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(bin.size(), 5u);
}

TEST(CatalogTree, ObserversSeeFlags) {
    CatalogTree t;
    Recorder rec;
    t.addObserver(&rec);
    build(t, "A\r\n");
    CatalogNode* n = t.insert(byName(t, "A"), Attach::AddChild, "c", EntryRecord{});
    t.setName(n, "d");
    t.recordChanged(n);
    t.remove(n);
    t.clear();
    // Name and record changes are only announced afterwards, which is why before holds fewer
    // entries than after.
    EXPECT_EQ(rec.after,
              (std::vector<unsigned>{kChangeReset, kChangeReset, kChangeStructure, kChangeName,
                                     kChangeRecord, kChangeStructure, kChangeReset}));
    EXPECT_EQ(rec.before, (std::vector<unsigned>{kChangeReset, kChangeStructure, kChangeReset}));
    t.removeObserver(&rec);
    t.insert(nullptr, Attach::Add, "z", EntryRecord{});
    // Once the observer is removed, the insert is not recorded and the count stays at 7.
    EXPECT_EQ(rec.after.size(), 7u);
}

// Each node is the only child of the one before it, so depth equals size, the last node sits at
// index depth - 1, and everything except the top node descends from it.
TEST(CatalogTree, DeepChainIsBuiltWalkedAndFreedWithoutRecursion) {
    const std::size_t depth = 200000;
    CatalogTree t;
    CatalogNode* cur = nullptr;
    for (std::size_t i = 0; i < depth; ++i)
        cur = t.insert(cur, Attach::AddChild, "n", EntryRecord{});
    EXPECT_EQ(t.size(), depth);
    EXPECT_EQ(t.indexOf(cur), depth - 1);
    CatalogNode* top = t.firstTopLevel();
    EXPECT_EQ(top->descendantCount(), depth - 1);
    EXPECT_TRUE(top->isAncestorOf(cur));
    t.clear();
    EXPECT_TRUE(t.empty());

    // The text form of a deep chain (tabs grow quadratically, so a shorter one) reads back.
    CatalogTree small;
    cur = nullptr;
    for (int i = 0; i < 2000; ++i)
        cur = small.insert(cur, Attach::AddChild, "n", EntryRecord{});
    CatalogTree back;
    readTreeText(writeTreeText(small), back);
    EXPECT_EQ(back.size(), 2000u);
    // Levels start at 0, so the 2000th node of the chain is level 1999.
    EXPECT_EQ(back.nodeAt(1999)->level(), 1999);
}

// Each node is one CRLF-ended line, with one leading tab per level; writing the read tree must
// give back the same bytes, including the tab-only line that stands for an empty-named node at
// level 1.
TEST(TreeText, RoundTripsNamesAndNesting) {
    CatalogTree t;
    const std::string text = "\xB5\xDA\xD2\xBB\xD5\xC2\r\n" // 第一章
                             "\tsection 1\r\n"
                             "\t\tdeep\r\n"
                             "\t\r\n" // an empty name is still a node
                             "last\r\n";
    readTreeText(text, t);
    EXPECT_EQ(t.size(), 5u);
    EXPECT_EQ(writeTreeText(t), text);
    EXPECT_EQ(t.nodeAt(3)->name(), "");
    EXPECT_EQ(t.nodeAt(3)->level(), 1);
}

// Lone LF and lone CR also end lines, and the last line needs no line end. A line indented more
// than one level below the one before is clamped to one level below it, and tabs with no parent
// above them give a top-level node. Empty text gives an empty tree, and a blank line gives an
// empty-named top-level node.
TEST(TreeText, ReadsOtherLineEndsAndClampsJumps) {
    struct Case {
        const char* text;
        const char* shape;
    } cases[] = {
        {"A\nB\n", "A,B"},     {"A\rB", "A,B"}, {"A\r\n\tb\r\n\t\t\t\tc\r\nD", "A(b(c)),D"},
        {"\t\tA\r\nB", "A,B"}, {"", ""},        {"A\r\n\r\nB", "A,,B"},
    };
    for (const auto& c : cases) {
        CatalogTree t;
        readTreeText(c.text, t);
        EXPECT_EQ(shape(t), c.shape) << c.text;
        // The line count of the text must equal the number of nodes it reads into.
        EXPECT_EQ(countTreeTextLines(c.text), t.size()) << c.text;
    }
}

// Line-break characters in a name become spaces, and the name's leading tabs are not written, so
// each node stays exactly one line and reading the text back gives the same node count.
TEST(TreeText, WritesOneLinePerNodeWhateverTheName) {
    CatalogTree t;
    CatalogNode* a = t.insert(nullptr, Attach::Add, "A\r\nZ", EntryRecord{});
    t.insert(a, Attach::AddChild, "\t\tb", EntryRecord{});
    std::string text = writeTreeText(t);
    EXPECT_EQ(text, "A  Z\r\n\tb\r\n");
    CatalogTree back;
    readTreeText(text, back);
    EXPECT_EQ(back.size(), t.size());
}

namespace {

// A plain recursive preorder walk, used as the reference that order() must match.
void walk(const CatalogNode* n, std::vector<const CatalogNode*>& out) {
    out.push_back(n);
    for (std::size_t i = 0; i < n->childCount(); ++i)
        walk(n->child(i), out);
}

} // namespace

TEST(CatalogTree, TreeOrderStaysRightThroughRandomEdits) {
    CatalogTree t;
    // A fixed seed makes every run perform the same 3000 edits, so a failing step number can be
    // reproduced.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        // Drops the low 8 bits of the state before reducing it into [0, bound).
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 3000; ++step) {
        std::uint32_t op = next(10);
        CatalogNode* anchor =
            t.empty() ? nullptr : t.nodeAt(next(static_cast<std::uint32_t>(t.size())));
        // With fewer than 3 nodes every step inserts, so moves and removes always have nodes to
        // work on.
        if (op < 6 || t.size() < 3) {
            // Appending at the very end is the fast path; mix it with inserts elsewhere.
            auto mode = static_cast<Attach>(next(5));
            if (op < 3) {
                anchor = t.empty() ? nullptr : t.nodeAt(t.size() - 1);
                mode = next(2) ? Attach::Add : Attach::AddChild;
            }
            t.insert(anchor, mode, std::to_string(step), EntryRecord{});
        } else if (op < 9) {
            CatalogNode* target = t.nodeAt(next(static_cast<std::uint32_t>(t.size())));
            // The result is ignored: a refused move, such as one into the node's own subtree,
            // leaves the tree as it was, and the check below still applies.
            t.move(anchor, target, static_cast<Attach>(next(5)));
        } else if (t.size() > 10) {
            // Removals happen only above 10 nodes, which keeps the tree growing over the run.
            t.remove(anchor);
        }
        std::vector<const CatalogNode*> expect;
        for (std::size_t i = 0; i < t.topLevelCount(); ++i)
            walk(t.topLevel(i), expect);
        ASSERT_EQ(expect.size(), t.size()) << step;
        const auto& got = t.order();
        ASSERT_TRUE(std::equal(expect.begin(), expect.end(), got.begin(), got.end())) << step;
        // Checks indexOf only on every 37th node, to keep each of the 3000 steps cheap.
        for (std::size_t i = 0; i < expect.size(); i += 37)
            ASSERT_EQ(t.indexOf(expect[i]), i) << step;
    }
}
