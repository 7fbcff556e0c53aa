/*
 * Tests text links and the paragraph dialog helpers. followTextLink takes a position and a colour
 * vector with one entry per character, finds the coloured span there, and looks its text up in a
 * LinkTable. composeLinkTarget and linkEditorFields build and split the target an editor shows,
 * and navigationWordPieces yields pairs of text and colour. The paragraph dialog helpers convert
 * between dialog fields and stored values.
 */
#include <gtest/gtest.h>

#include "view/gbk_literal.h"
#include "view/paragraph_dialog.h"
#include "view/links/text_links.h"

using namespace qk::view;

namespace {
// "see 第一章 here" with the middle word coloured.
struct Sample {
    std::string text = "see " + G("第一章") + " here";
    std::vector<std::uint32_t> colours;
    // One colour entry per character: 4 uncoloured for "see ", 3 coloured for the word, and 5
    // uncoloured for " here".
    explicit Sample(std::uint32_t c) {
        colours.assign(4, 0);
        colours.insert(colours.end(), 3, c);
        colours.insert(colours.end(), 5, 0);
    }
};
} // namespace

TEST(TextLinks, FollowingUsesTheTableRecord) {
    Sample s(kCatalogLinkColour);
    LinkTable table;
    // The record holds a target, then " ##", then a highlight word; following the link splits it
    // into target and highlight.
    ASSERT_TRUE(table.set(G("第一章"), "{ID-1} ##" + G("要点")));
    // Position 5 falls inside the coloured entries 4 to 6. Position 1 lies in the uncoloured "see
    // ", so nothing is followed there.
    auto t = followTextLink(s.text, s.colours, 5, table);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, LinkKind::Catalog);
    EXPECT_EQ(t->linkText, G("第一章"));
    EXPECT_EQ(t->target, "{ID-1}");
    EXPECT_EQ(t->highlight, G("要点"));
    EXPECT_FALSE(followTextLink(s.text, s.colours, 1, table));
}

TEST(TextLinks, WithoutARecordTheTextIsTheTarget) {
    Sample s(kWebLinkColour);
    auto t = followTextLink(s.text, s.colours, 6, LinkTable());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, LinkKind::Web);
    EXPECT_EQ(t->target, G("第一章"));
}

TEST(TextLinks, EditorTargets) {
    EXPECT_EQ(composeLinkTarget(LinkKind::Catalog, "{ID}", "hit", false), "{ID} ##hit");
    EXPECT_EQ(composeLinkTarget(LinkKind::Catalog, "{ID}", "", false), "{ID}");
    // With the last flag set, a File target gets "##3" appended once, and a target that already
    // ends in it is left unchanged.
    EXPECT_EQ(composeLinkTarget(LinkKind::File, "a.avi", "", true), "a.avi##3");
    EXPECT_EQ(composeLinkTarget(LinkKind::File, "a.avi##3", "", true), "a.avi##3");
    EXPECT_EQ(composeLinkTarget(LinkKind::File, "a.avi", "", false), "a.avi");

    std::string id = "{0A1B2C3D-0000-4000-8000-00000000000A}";
    // The callback turns an entry id into a display name. The raw id is kept in entryId, and the
    // part after " ##" becomes the highlight.
    auto f = linkEditorFields(LinkKind::Catalog, id + " ##hit",
                              [&](std::string_view x) -> std::optional<std::string> {
                                  if (x == id) return G("名字");
                                  return std::nullopt;
                              });
    EXPECT_EQ(f.entryId, id);
    EXPECT_EQ(f.shownTarget, G("名字"));
    EXPECT_EQ(f.highlight, "hit");
    // Without a resolver, a File target is shown with its "##3" suffix removed.
    EXPECT_EQ(linkEditorFields(LinkKind::File, "x.mp3##3").shownTarget, "x.mp3");
}

TEST(TextLinks, NavigationWordPieces) {
    auto p = navigationWordPieces(NavigationWord::Previous);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], std::make_pair(std::string(" "), 0u));
    EXPECT_EQ(p[1], std::make_pair(G(" 前一页"), kCatalogLinkColour));
    EXPECT_EQ(p[2], std::make_pair(std::string("  "), 0u));
}

TEST(ParagraphDialog, FieldsAndValues) {
    ParagraphFields f{20, 0, 5, 3, 4};
    ParagraphValues v = paragraphValuesOf(f);
    EXPECT_EQ(v.startIndent, 20);
    EXPECT_EQ(v.offset, -20); // first line at 20, the others at 0
    auto back = paragraphFieldsOf(v);
    EXPECT_EQ(back.firstLine, 20);
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(back.right, 5);
    EXPECT_EQ(paragraphFieldValue(""), 0);
    EXPECT_EQ(paragraphFieldValue("12"), 12);
    // Field text keeps at most two digits, so "123" reads as 12 and empty text as 0.
    EXPECT_EQ(paragraphFieldValue("123"), 12);
    // 2.5 gives 2 and 3.5 gives 4, as round-half-to-even would.
    EXPECT_EQ(lineSpacingOffset(2.5), 2);
    EXPECT_EQ(lineSpacingOffset(3.5), 4);
}
