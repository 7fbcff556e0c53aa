/*
 * Tests gosuplink, which turns a clicked link's target text into a LinkAction, using a catalog and
 * the viewer's LinkState. Navigation words move among siblings, parents and trees, or through the
 * history. Braced or bare identifiers and entry names select entries, and reading levels can
 * refuse access. Annotation keys show notes, and naming the entry already shown only highlights
 * it. breadcrumbAncestors lists an entry's parents, nearest first. FakeCatalog supplies a small
 * fixed tree through the LinkCatalog interface.
 */
#include <gtest/gtest.h>

#include <vector>

#include "view/gbk_literal.h"
#include "view/links/link_resolver.h"

using namespace qk::view;

namespace {

// A catalog:  0 A ( 1 A1, 2 A2 ), 3 B, then 4 in the second tree.
class FakeCatalog : public LinkCatalog {
public:
    // Each entry holds a base name, a display name, a parent index (-1 for a root) and the reading
    // level it requires.
    struct E {
        std::string id, name;
        int parent;
        int level;
    };
    // Entries 0, 3 and 4 are roots, and 1 and 2 are children of 0. Entry 3 requires level 9 and is
    // the home entry set by at().
    std::vector<E> e = {
        {"{0A1B2C3D-0000-4000-8000-00000000000A}", "Alpha", -1, 0},
        {"{0A1B2C3D-0000-4000-8000-00000000000B}", G("第一节"), 0, 0},
        {"{0A1B2C3D-0000-4000-8000-00000000000C}", " Second ", 0, 0},
        {"{0A1B2C3D-0000-4000-8000-00000000000D}", G("保密"), -1, 9},
        {"{0A1B2C3D-0000-4000-8000-00000000000E}", "Tree5", -1, 0},
    };
    int count() const override { return static_cast<int>(e.size()); }
    std::string baseName(int i) const override { return e[i].id; }
    std::string name(int i) const override { return e[i].name; }
    int readingLevel(int i) const override { return e[i].level; }
    // A negative stored parent becomes nullopt, which is how roots are told apart.
    std::optional<int> parent(int i) const override {
        return e[i].parent < 0 ? std::nullopt : std::optional<int>(e[i].parent);
    }
    // A sibling is the nearest entry before or after with the same stored parent, so roots 0, 3
    // and 4 are siblings of each other.
    std::optional<int> previousSibling(int i) const override {
        for (int j = i - 1; j >= 0; --j)
            if (e[j].parent == e[i].parent) return j;
        return std::nullopt;
    }
    std::optional<int> nextSibling(int i) const override {
        for (int j = i + 1; j < count(); ++j)
            if (e[j].parent == e[i].parent) return j;
        return std::nullopt;
    }
};

// Builds a state at the given entry with user level 5 and home entry 3, so the home entry is
// refused unless the level is raised.
LinkState at(int current) {
    LinkState s;
    s.current = current;
    s.userReadingLevel = 5;
    s.homeIndex = 3;
    return s;
}

} // namespace

// Moving to the next sibling from entry 4, or to the previous one from entry 0, gives None because
// no sibling lies that way. goparent on a root also gives None.
TEST(LinkResolver, NavigationWords) {
    FakeCatalog c;
    struct Case {
        const char* target;
        int current;
        LinkAction::Kind kind;
        int index;
    } cases[] = {
        {"下一页", 1, LinkAction::Kind::ShowEntry, 2},
        {"--WEBBOT-NEXT--", 0, LinkAction::Kind::ShowEntry, 1},
        {"下一页", 4, LinkAction::Kind::None, -1},
        {"上一页", 0, LinkAction::Kind::None, -1},
        {"前一页", 2, LinkAction::Kind::ShowEntry, 1},
        {"goparent", 2, LinkAction::Kind::ShowEntry, 0},
        {"goparent", 0, LinkAction::Kind::None, -1},
        {"返回父目录6", 0, LinkAction::Kind::NoReadRight, -1}, // home entry 3 is level 9
        {"返回父目录6", 1, LinkAction::Kind::ShowEntry, 0},
        {"pretree", 2, LinkAction::Kind::ShowEntry, 1},
        {"nexttree", 1, LinkAction::Kind::ShowEntry, 2},
        {"nexttree", 2, LinkAction::Kind::None, -1},
        {"后退", 1, LinkAction::Kind::HistoryBack, -1},
        {"gopre", 1, LinkAction::Kind::HistoryForward, -1},
        {"TOP", 1, LinkAction::Kind::CaretTop, -1},
        {"返回顶部", 1, LinkAction::Kind::CaretTop, -1},
        {"pkebook", 1, LinkAction::Kind::OpenComments, -1},
    };
    // kind is checked for every case, but index only when the case gives a non-negative one.
    for (const auto& cs : cases) {
        auto a = gosuplink(G(cs.target), "", c, at(cs.current));
        EXPECT_EQ(a.kind, cs.kind) << cs.target;
        if (cs.index >= 0) {
            EXPECT_EQ(a.index, cs.index) << cs.target;
        }
    }
}

// At level 5 the home entry, which requires level 9, is refused with the permission message. At
// level 9 it is shown and offerSave is set.
TEST(LinkResolver, HomeAndReadingRights) {
    FakeCatalog c;
    auto a = gosuplink(G("首页"), "", c, at(0));
    EXPECT_EQ(a.kind, LinkAction::Kind::NoReadRight);
    EXPECT_EQ(a.text, G("没有该目录的阅读权限，请与制作者联系"));
    LinkState s = at(0);
    s.userReadingLevel = 9;
    a = gosuplink(G("首页"), "", c, s);
    EXPECT_EQ(a.kind, LinkAction::Kind::ShowEntry);
    EXPECT_EQ(a.index, 3);
    EXPECT_TRUE(a.offerSave);
}

TEST(LinkResolver, IdentifierAndNameLookup) {
    FakeCatalog c;
    // Braced identifier in any case.
    auto a = gosuplink("{0a1b2c3d-0000-4000-8000-00000000000c}", "", c, at(0));
    EXPECT_EQ(a.kind, LinkAction::Kind::ShowEntry);
    EXPECT_EQ(a.index, 2);
    // Unbraced 36-character identifier searched inside the base names.
    a = gosuplink("0a1b2c3d-0000-4000-8000-00000000000e", "", c, at(0));
    EXPECT_EQ(a.index, 4);
    // Names are trimmed and compared without ASCII case; the second tree is searched too.
    EXPECT_EQ(gosuplink("second", "", c, at(0)).index, 2);
    EXPECT_EQ(gosuplink("TREE5", "", c, at(0)).index, 4);
    EXPECT_EQ(gosuplink(G("第一节"), "", c, at(0)).index, 1);
    EXPECT_EQ(gosuplink("x//alpha", "", c, at(2)).index, 0); // cut after "//"
    // A target that matches no identifier or name resolves to None.
    EXPECT_EQ(gosuplink("nobody", "", c, at(0)).kind, LinkAction::Kind::None);
}

// When the target names the entry already shown, the pending highlight text comes back as
// HighlightCurrent. Naming another entry shows that entry and still carries the text.
TEST(LinkResolver, CurrentEntryHighlights) {
    FakeCatalog c;
    LinkState s = at(1);
    s.pendingHighlight = G("关键词");
    auto a = gosuplink(G("第一节"), "", c, s);
    EXPECT_EQ(a.kind, LinkAction::Kind::HighlightCurrent);
    EXPECT_EQ(a.text, G("关键词"));
    a = gosuplink("alpha", "", c, s);
    EXPECT_EQ(a.kind, LinkAction::Kind::ShowEntry);
    EXPECT_EQ(a.text, G("关键词"));
}

// Annotations are stored as key::text:: runs inside one string, and the second argument is the
// annotation key. A missing key gives nullopt. With fromAnnotationColour set, the key is used even
// for an unrelated target.
TEST(LinkResolver, Annotations) {
    FakeCatalog c;
    LinkState s = at(0);
    s.annotations = "..k1::first note::......k2::second::....";
    auto a = gosuplink("zs-k1", "k1", c, s);
    EXPECT_EQ(a.kind, LinkAction::Kind::ShowAnnotation);
    EXPECT_EQ(a.text, "first note");
    EXPECT_EQ(annotationText(s.annotations, "k2"), "second");
    EXPECT_FALSE(annotationText(s.annotations, "k3"));
    s.fromAnnotationColour = true;
    EXPECT_EQ(gosuplink("anything", "k1", c, s).kind, LinkAction::Kind::ShowAnnotation);
}

// The ancestors list stops at the root. The third argument caps how many are returned, and a root
// or an out-of-range index gives an empty list.
TEST(LinkResolver, BreadcrumbAncestors) {
    FakeCatalog c;
    c.e.push_back({"{F}", "deep", 1, 0}); // 5 under 1 under 0
    EXPECT_EQ(breadcrumbAncestors(5, c), (std::vector<int>{1, 0}));
    EXPECT_EQ(breadcrumbAncestors(5, c, 1), (std::vector<int>{1}));
    EXPECT_TRUE(breadcrumbAncestors(0, c).empty());
    EXPECT_TRUE(breadcrumbAncestors(99, c).empty());
}
