#include <gtest/gtest.h>

#include <string>

#include "export/chm/chm_links.h"
#include "export/chm/vml_repair.h"
#include "shell/gbk.h"

namespace {

// Turns a UTF-8 literal into GBK, the encoding the exporter compares names and keywords in.
std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

// Three entries. The second and third share a name to test duplicate lookup, and the third page is
// the blank placeholder page. `home` decides whether a cover page exists.
qk::exports::LinkTargets threeEntries(bool home) {
    qk::exports::LinkTargets t;
    t.ids = {"{AAAA-1}", "{BBBB-2}", "{CCCC-3}"};
    t.names = {G("第一章"), G("第二章"), G("第二章")};
    t.pages = {"{AAAA-1}.htm", "{BBBB-2}.htm", "qkblank.htm"};
    t.homePage = home ? "index.htm" : "";
    return t;
}

TEST(ChmLinks, TargetsOfKeywordsIdsAndNames) {
    struct Case {
        const char* target;
        std::size_t index;
        bool home;
        const char* want;
    };
    const Case cases[] = {
        {"下一页", 0, false, "{BBBB-2}.htm"},
        {"下一页", 2, false, ""}, // the last entry has no next one
        {"--webbot-next--", 1, false, "qkblank.htm"},
        {"上一页/", 0, false, ""}, // nor the first a previous one
        {"前一页", 2, false, "{BBBB-2}.htm"},
        {"首页", 2, false, "{AAAA-1}.htm"},
        {"封面", 2, true, "index.htm"},
        {"返回顶部", 1, false, "#top"},
        {"%7bbbbb-2%7d", 0, false, "{BBBB-2}.htm"},
        {"{DDDD-9}", 0, false, "{DDDD-9}"},   // an unknown id stays
        {"第二章", 0, false, "{BBBB-2}.htm"}, // the first of two entries of that name
        {"第九章", 0, false, "第九章"},       // a missing name keeps its name
    };
    for (const Case& c : cases) {
        // Rebuilt per case because only the home-page flag differs.
        const auto t = threeEntries(c.home);
        // Expected values go through G too, so a name that stays unresolved compares in the same
        // GBK bytes.
        EXPECT_EQ(qk::exports::linkAddress(G(c.target), c.index, t), G(c.want)) << c.target;
    }
}

// Index 1 makes the next-page keyword land on entry 2's qkblank.htm. The prefix is matched in any
// letter case and with or without quotes. The href to other.htm has no prefix and stays as it is,
// so only two links count.
TEST(ChmLinks, RewritesEveryLinkOfAPageAndCountsThem) {
    const auto t = threeEntries(false);
    const std::string page = G("<a href=\"HTTP://ML-下一页\">n</a> <a href=http://ml-第一章>x</a> "
                               "<a href=\"other.htm\">o</a>");
    const auto r = qk::exports::setlink(page, 1, t);
    EXPECT_EQ(r.links, 2);
    EXPECT_EQ(r.text, "<a href=\"qkblank.htm\">n</a> <a href={AAAA-1}.htm>x</a> "
                      "<a href=\"other.htm\">o</a>");
    // A page without links comes back with a count of 0.
    EXPECT_EQ(qk::exports::setlink("<p>none</p>", 0, t).links, 0);
}

// Word keeps a VML shape inside `<!--[if gte vml 1]>` and a plain `<img>` inside `<![if !vml]>`.
// The repair empties the first block but keeps its comment shell, and strips the second block's
// markers so the `<img>` stands bare.
TEST(VmlRepair, KeepsThePictureAndDropsTheShape) {
    const std::string word =
        "<p><!--[if gte vml 1]><v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\" "
        "style='width:100pt'>\r\n <v:imagedata src=\"a.files/image001.jpg\" o:title=\"\"/>\r\n"
        "</v:shape><![endif]--><![if !vml]><img width=133 src=\"a.files/image002.jpg\" "
        "v:shapes=\"_x0000_i1025\"><![endif]></p>";
    bool changed = false;
    // `changed` reports whether any shape was rewritten.
    const std::string out = qk::exports::repairVmlPictures(word, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(out, "<p><!--[if gte vml 1]><![endif]--><img width=133 src=\"a.files/image002.jpg\" "
                   "v:shapes=\"_x0000_i1025\"></p>");

    // Without the conditional picture right after the shape nothing is touched.
    const std::string alone = "<v:shape><v:imagedata src=\"x.jpg\"/></v:shape><p>text</p>";
    EXPECT_EQ(qk::exports::repairVmlPictures(alone, &changed), alone);
    // The flag is reset to false, not left over from the previous call.
    EXPECT_FALSE(changed);
    // Nor when the marker holds no picture.
    const std::string empty =
        "<v:shape><v:imagedata src=\"x.jpg\"/></v:shape><![if !vml]><b>x</b><![endif]>";
    // The flag pointer is optional.
    EXPECT_EQ(qk::exports::repairVmlPictures(empty), empty);
}

} // namespace
