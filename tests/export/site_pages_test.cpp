/*
 * Pins the pages of a framed web export. menuArrayText writes the entries as a nested JavaScript
 * array. PagePlacement picks the folder of each page from the run of levels. frameIndexText and
 * menuPageText build the frameset and the tree-menu page. The cleaning of entry names into file
 * names is checked too, including how GBK two-byte characters survive the removal of unsafe
 * characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/clean_name.h"
#include "export/site/site_pages.h"
#include "shell/gbk.h"

namespace {

using qk::exports::MenuItem;

// Turns a UTF-8 literal into GBK, the encoding the pages are written in.
std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

TEST(SitePages, MenuArrayOfTheCatalogExample) {
    // Each item is a level, a name and a URL, in catalog order.
    const std::vector<MenuItem> items{{0, "A", "bookpath/0.htm"},
                                      {0, "B", "bookpath/1.htm"},
                                      {1, "B1", "bookpath/2/2.htm"},
                                      {0, "C", "bookpath/3.htm"}};
    // An item followed by a deeper one leaves its bracket open and its children are nested inside.
    // After B1 the list closes with "]," and C goes on at the top. The whole array ends with "];".
    EXPECT_EQ(qk::exports::menuArrayText(items), "var menu =[\r\n"
                                                 "[null,'A','bookpath/0.htm',null],\r\n"
                                                 "[null,'B','bookpath/1.htm',null,\r\n"
                                                 "[null,'B1','bookpath/2/2.htm',null],\r\n"
                                                 "],\r\n"
                                                 "[null,'C','bookpath/3.htm',null],];");
}

TEST(SitePages, MenuArrayEndingDeep) {
    const std::vector<MenuItem> items{{0, "A", "a"}, {1, "A1", "b"}, {2, "A2", "c"}};
    // When the catalog ends at level 2, every open bracket is closed on its own line, innermost
    // first.
    EXPECT_EQ(qk::exports::menuArrayText(items), "var menu =[\r\n"
                                                 "[null,'A','a',null,\r\n"
                                                 "[null,'A1','b',null,\r\n"
                                                 "[null,'A2','c',null]\r\n]\r\n],\r\n];");
}

TEST(SitePages, PlacementFollowsChildRuns) {
    // A(0) B(1) B1(2) B2(3) C(4) C1(5) C1a(6) C2(7) D(8): B's children share folder 2, C's
    // run opens folder 5, and C1's child opens 5/6.
    const std::vector<int> levels{0, 0, 1, 1, 0, 1, 2, 1, 0};
    const std::vector<std::string> want{"bookpath",     "bookpath",   "bookpath/2",
                                        "bookpath/2",   "bookpath",   "bookpath/5",
                                        "bookpath/5/6", "bookpath/5", "bookpath"};
    // The root folder every place is relative to.
    qk::exports::PagePlacement place("bookpath");
    // The name passed is the entry's index, so the expected folders read as entry numbers.
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(place.place(levels[i], std::to_string(i)), want[i]) << "entry " << i;
}

TEST(SitePages, FrameAndTreePages) {
    // The second argument is the page shown in the content frame.
    const std::string index = qk::exports::frameIndexText(G("样书"), "bookpath/fristweb.htm");
    // The title goes into both TITLE and the description meta. The menu frame takes 25% of the
    // width and always loads menu.htm.
    EXPECT_EQ(index, G("<HTML><HEAD><TITLE>样书</TITLE>\r\n<META http-equiv=Content-Type "
                       "content=\"text/html; charset=GB2312\">\r\n<META content=\"样书\" "
                       "name=description>\r\n</HEAD>\r\n<FRAMESET rows=* cols=25%,*>\r\n<FRAME "
                       "name=list src=\"menu.htm\" FRAMEBORDER=1 SCROLLING=auto>\r\n<FRAME "
                       "name=content src=\"bookpath/fristweb.htm\" FRAMEBORDER=1>\r\n"
                       "</FRAMESET></HTML>"));
    // The title holds an apostrophe and angle brackets, to check that they are escaped inside the
    // script.
    const std::string menu = qk::exports::menuPageText("T'<x>", "var menu =[\r\n];");
    // The array is placed inside an HTML comment in the script, between CR LF lines.
    EXPECT_NE(menu.find("<!--\r\nvar menu =[\r\n];\r\n-->"), std::string::npos);
    // The title is prefixed by the home image and escaped as &#39;, &lt; and &gt; in the drawTree
    // call.
    EXPECT_NE(
        menu.find("drawTree (\"Menu\", '<IMG SRC=home.gif border=\"0\">T&#39;&lt;x&gt;',menu, "
                  "theme);"),
        std::string::npos);
}

TEST(CleanedNames, Table) {
    struct Case {
        std::string in, want;
    };
    const Case cases[] = {
        {"a/b:c?", "abc"},
        {G(" 第一章\r\n "), G("第一章")},
        {"x*\"y'|z<w>\\v", "xyzwv"},
        {"a-->b->c", "ab-c"},
        {G("表") + "\xB1", G("表")}, // a lead byte without its trail byte
        {"\x95\x5C"
         "x|",
         "\x95\x5C"
         "x"}, // a trail byte that is a backslash stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(qk::exports::cltreetxt(c.in), c.want) << qk::gbk::toUtf8(c.in);
    // When cleaning leaves nothing, the given number becomes the name.
    EXPECT_EQ(qk::exports::cleanedNameOr("?*:", 7), "7");
    // ".." is also replaced by the number.
    EXPECT_EQ(qk::exports::cleanedNameOr("..", 3), "3");
    EXPECT_EQ(qk::exports::cleanedNameOr("ok", 3), "ok");
}

} // namespace
