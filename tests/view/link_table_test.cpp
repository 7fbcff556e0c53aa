#include <gtest/gtest.h>

#include "view/gbk_literal.h"
#include "view/links/link_table.h"

using namespace qk::view;

TEST(LinkTable, ReservedColours) {
    // Read as 0x00BBGGRR, the catalog colour equals colorRef(3, 3, 253), so colorRef takes red,
    // green, blue in that order.
    EXPECT_EQ(kCatalogLinkColour, 0x00FD0303u);
    EXPECT_EQ(linkKindOfColour(colorRef(3, 4, 252)), LinkKind::Web);
    EXPECT_EQ(linkKindOfColour(colorRef(3, 5, 250)), LinkKind::File);
    EXPECT_EQ(linkKindOfColour(colorRef(2, 3, 253)), LinkKind::Annotation);
    EXPECT_EQ(linkKindOfColour(colorRef(3, 3, 253)), LinkKind::Catalog);
    EXPECT_EQ(linkKindOfColour(0), LinkKind::None);
    // Each kind's colour maps back to the same kind.
    for (auto k : {LinkKind::Catalog, LinkKind::Web, LinkKind::File, LinkKind::Annotation})
        EXPECT_EQ(linkKindOfColour(colourOfLinkKind(k)), k);
}

// A length of nine is written "009". 999 is the longest target that fits: 1000 bytes is refused
// both by encoding and by set, leaving the table text empty.
TEST(LinkTable, LengthIsThreeDigits) {
    struct Case {
        std::size_t length;
        const char* digits;
    } cases[] = {{9, "009"}, {10, "010"}, {100, "100"}, {999, "999"}};
    for (const auto& c : cases) {
        std::string target(c.length, 'x');
        auto rec = encodeLinkRecord("t", target);
        ASSERT_TRUE(rec);
        EXPECT_EQ(*rec, "??link!!t!@" + std::string(c.digits) + target + "!!end??");
        LinkTable table;
        ASSERT_TRUE(table.set("t", target));
        EXPECT_EQ(table.target("t"), target);
    }
    EXPECT_FALSE(encodeLinkRecord("t", std::string(1000, 'x')));
    LinkTable table;
    EXPECT_FALSE(table.set("t", std::string(1000, 'x')));
    EXPECT_EQ(table.text(), "");
}

TEST(LinkTable, SetReplacesAppendsAndDeletes) {
    LinkTable t;
    // The name is trimmed before it is stored, and the first record adds the "Haslink" prefix. The
    // length 015 is 11 bytes of "{GUID-1} ##" plus 4 bytes for the two GBK characters.
    ASSERT_TRUE(t.set(G(" 第一章 "), "{GUID-1} ##" + G("要点")));
    EXPECT_EQ(t.text(),
              "Haslink??link!!" + G("第一章") + "!@015{GUID-1} ##" + G("要点") + "!!end??");
    ASSERT_TRUE(t.set("web", "http://example.test/"));
    // Setting an existing name replaces its target instead of adding a record, and an empty target
    // deletes the record.
    ASSERT_TRUE(t.set(G("第一章"), "{GUID-2}"));
    EXPECT_EQ(t.target(G("第一章")), "{GUID-2}");
    EXPECT_EQ(t.target("web"), "http://example.test/");
    ASSERT_EQ(t.records().size(), 2u);
    ASSERT_TRUE(t.set("web", ""));
    EXPECT_FALSE(t.target("web"));
    // The length 008 is the byte length of "{GUID-2}".
    EXPECT_EQ(t.text(), "Haslink??link!!" + G("第一章") + "!@008{GUID-2}!!end??");
    EXPECT_FALSE(t.target("missing"));
}

TEST(LinkTable, ReadsTablesWrittenElsewhere) {
    // The marker is matched without case, and the target is taken by its three-digit length.
    LinkTable t("haslink??link!!a!@003abc!!end??");
    EXPECT_TRUE(t.hasMarker());
    EXPECT_EQ(t.target("a"), "abc");
    // A length counted in characters rather than bytes still finds its end mark.
    LinkTable chars("Haslink??link!!b!@002" + G("中文") + "!!end??");
    EXPECT_EQ(chars.target("b"), G("中文"));
    LinkTable empty;
    // ensureMarker on an empty table writes the marker in lower case.
    empty.ensureMarker();
    EXPECT_EQ(empty.text(), "haslink");
}

TEST(LinkTable, GetlinkstrRunAroundTheCaret) {
    const std::uint32_t L = kCatalogLinkColour, N = 0;
    std::string text = "ab" + G("链接") + "cd\r\nef";
    // a b 链 接 c d \r \n e f
    std::vector<std::uint32_t> colours = {N, L, L, L, L, N, L, L, L, N};
    // Caret positions 3 and 1 both lie in the run of L colours from 'b' to 'c'. The whole run is
    // returned as bytes.
    EXPECT_EQ(getlinkstr(text, colours, 3, L), "b" + G("链接") + "c");
    EXPECT_EQ(getlinkstr(text, colours, 1, L), "b" + G("链接") + "c");
    // The run stops at the line break.
    EXPECT_EQ(getlinkstr(text, colours, 8, L), "e");
    // Nothing is returned when the colour at the caret differs from the requested one.
    EXPECT_EQ(getlinkstr(text, colours, 0, kWebLinkColour), "");
}

TEST(LinkTable, GetlinkstrLimits) {
    std::string text(3000, 'x');
    std::vector<std::uint32_t> colours(3000, kWebLinkColour);
    std::string run = getlinkstr(text, colours, 1500, kWebLinkColour);
    EXPECT_EQ(run.size(), 1500u); // 1000 back + 500 forward
}
