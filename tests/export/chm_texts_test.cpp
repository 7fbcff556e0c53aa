/*
 * Pins the text files of a CHM project: the window flags and window line, the .hhp project, the
 * .hhc contents, the .hhk index and the optional home page. ChmProject is built from options, a
 * title, an unused-here string and the compiled file path. addEntry then appends entries in order,
 * each with a nesting level, a name and a page file. Each text is produced on request from the
 * entries added so far, and the tests split it into CR LF lines to compare line by line.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "export/chm/chm_project.h"
#include "shell/gbk.h"

namespace {

using qk::exports::ChmOptions;
using qk::exports::ChmProject;

// Turns a UTF-8 literal into GBK, the encoding the project files are written in.
std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

// Splits on CR LF. Text after the last CR LF, or a missing final CR LF, fails the test, so every
// line including the last must be terminated.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(ChmTexts, WindowFlagsAndLine) {
    ChmOptions o;
    // Default options, with search, favourites, advanced search and index all on, give flags
    // 0x61520.
    EXPECT_EQ(qk::exports::chmWindowFlags(o), 0x61520u);
    // The window line: title, contents file, index file, the default topic twice, flags,
    // navigation width 200 and the fixed 0x304E. With no window rectangle given, the rectangle
    // field stays empty.
    EXPECT_EQ(qk::exports::chmWindowDefinition(o, G("样书"), "X"),
              G("Main=\"样书\",\"hhc.hhc\",\"hhk.hhk\",\"X\",\"X\",,,,,0x61520,200,0x304E,,,,,0"));

    ChmOptions off;
    off.search = off.favourites = off.advancedSearch = off.index = false;
    off.hideToolbar = true;
    off.navigationWidth = 180;
    // Left 10, top 20, width 800, height 600. The line below writes it as [left,top,right,bottom]
    // = [10,20,810,620].
    off.window = {10, 20, 800, 600, false};
    EXPECT_EQ(qk::exports::chmWindowFlags(off), 0x48120u);
    // With the index off, the index file field is an empty quoted string.
    EXPECT_EQ(qk::exports::chmWindowDefinition(off, "T", "a.htm"),
              "Main=\"T\",\"hhc.hhc\",\"\",\"a.htm\",\"a.htm\",,,,,0x48120,180,0x304E,"
              "[10,20,810,620],,,,0");
}

TEST(ChmTexts, ProjectContentsAndIndexOfASmallCatalog) {
    // The fourth argument becomes the "Compiled file" line.
    ChmProject p(ChmOptions{}, G("样书"), "", "../book.chm");
    p.addEntry(0, G("第一章"), "{A}.htm");
    p.addEntry(1, "A1", "{B}.jpg");
    p.addEntry(0, "B", "qkblank.htm");

    // The default topic is the first entry's page, and [FILES] lists every page in entry order.
    const auto hhp = lines(p.projectText());
    const std::vector<std::string> head{
        "[OPTIONS]",
        "Compatibility=1.1 or later",
        "Compiled file=../book.chm",
        "Contents file=hhc.hhc",
        "Default Window=Main",
        "Default topic={A}.htm",
        "Display compile progress=yes",
        "Full-text search=Yes",
        "Index file=hhk.hhk",
        G("Language=0x804 中文(中国)"),
        G("Title=样书"),
        "",
        "",
        "[WINDOWS]",
        G("Main=\"样书\",\"hhc.hhc\",\"hhk.hhk\",\"{A}.htm\",\"{A}.htm\",,,,,0x61520,200,0x304E,,,,"
          ",0"),
        "[FILES]",
        "{A}.htm",
        "{B}.jpg",
        "qkblank.htm",
    };
    EXPECT_EQ(hhp, head);

    const auto hhc = lines(p.contentsText());
    // 9 header lines, an opening <UL>, 4 lines per entry, one <UL> going down to A1, one </UL>
    // coming back for B, the closing </UL> and the body end, 26 lines in all.
    ASSERT_EQ(hhc.size(), 9u + 1 + 4 + 1 + 4 + 1 + 4 + 1 + 1);
    EXPECT_EQ(hhc[0], "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">");
    EXPECT_EQ(hhc[9], "<UL>");
    EXPECT_EQ(hhc[10], "    <LI> <OBJECT type=\"text/sitemap\">");
    EXPECT_EQ(hhc[11], G("      <param name=\"Name\" value=\"第一章\">"));
    EXPECT_EQ(hhc[12], "      <param name=\"Local\" value=\"{A}.htm\">");
    EXPECT_EQ(hhc[13], "      </OBJECT>");
    EXPECT_EQ(hhc[14], "<UL>");  // A1 one level deeper
    EXPECT_EQ(hhc[19], "</UL>"); // back up for B
    // Only the single closing list follows the last entry.
    EXPECT_EQ(hhc[24], "</UL>");
    EXPECT_EQ(hhc[25], "</BODY></HTML>");

    const auto hhk = lines(p.indexText());
    // 2 opening lines, 4 lines per entry for 3 entries, and 2 closing lines: the index stays flat
    // whatever the levels.
    ASSERT_EQ(hhk.size(), 2u + 12 + 2);
    EXPECT_EQ(hhk[1], "<UL>");
    EXPECT_EQ(hhk[6], "    <LI> <OBJECT type=\"text/sitemap\">"); // no nesting in the index
}

TEST(ChmTexts, HomePageLeadsTheProjectAndTheContents) {
    ChmOptions o;
    o.homePage = true;
    // Home page on and index off, to see both changes in the project file.
    o.index = false;
    ChmProject p(o, "T", "", "../t.chm");
    p.addEntry(0, "A", "{A}.htm");
    // Level 2 right after level 0 is accepted.
    p.addEntry(2, "C", "{C}.htm");
    const auto hhp = lines(p.projectText());
    // The home page replaces the first entry as default topic.
    EXPECT_EQ(hhp[5], "Default topic=index.htm");
    // The index line keeps its place as an empty line, so later line numbers stay fixed.
    EXPECT_EQ(hhp[8], "") << "no index file named";
    // The home page is listed first under [FILES], before the entries.
    EXPECT_EQ(hhp[16], "index.htm");
    EXPECT_EQ(hhp[17], "{A}.htm");
    const auto hhc = lines(p.contentsText());
    EXPECT_EQ(hhc[9], "<UL>");
    // The contents open with an extra item for the home page, indented 4 spaces instead of the
    // entries' 6.
    EXPECT_EQ(hhc[11], G("    <param name=\"Name\" value=\"目录\">"));
    EXPECT_EQ(hhc[12], "    <param name=\"Local\" value=\"index.htm\">");
    const std::string home = p.homePageText();
    EXPECT_NE(home.find("<p style=\"line-height: 150%\"><a href=\"{A}.htm\">A</a> </p>"),
              std::string::npos);
    // Each level indents the home-page link by four &nbsp;, so level 2 gets eight.
    EXPECT_NE(home.find("<p style=\"line-height: 150%\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                        "&nbsp;<a href=\"{C}.htm\">C</a> </p>"),
              std::string::npos);
}

// One entry yields one contents item and is also the default topic.
TEST(ChmTexts, OneRichTextEntryGivesOnePageAndOneItem) {
    ChmProject p(ChmOptions{}, "T", "", "../t.chm");
    p.addEntry(0, "Only", "{X}.htm");
    EXPECT_EQ(p.defaultTopic(), "{X}.htm");
    EXPECT_EQ(p.entries(), 1u);
    const std::string hhc = p.contentsText();
    std::size_t items = 0;
    // Counts every "text/sitemap" occurrence; `++at` moves past each hit so it is not found again.
    for (std::size_t at = 0; (at = hhc.find("text/sitemap", at)) != std::string::npos; ++at)
        ++items;
    EXPECT_EQ(items, 1u);
}

} // namespace
