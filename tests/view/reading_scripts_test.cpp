/*
 * Tests the builders of page scripts for the reading view: the auto-scroll interval kept in one
 * byte and stepped faster or slower, the exact text of the appended script with its copy-guard
 * lines, appending that script to pages on disk, and the script variants the engine injects for
 * guarded pages and for scrolling. Each test calls the free functions directly with a
 * ReadingScriptOptions or PageGuard it fills in, so the expected strings tie each option to the
 * block of script it turns on.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/page/reading_scripts.h"

using namespace qk::view;

// A stored 0 or any value above 200 falls back to 25; values from 1 to 200 are used as stored, so
// both ends of the range are kept.
TEST(ReadingScripts, ScrollInterval) {
    struct Case {
        int stored, used;
    } cases[] = {{0, 25}, {250, 25}, {201, 25}, {1, 1}, {200, 200}, {40, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(scrollInterval(static_cast<std::uint8_t>(c.stored)), c.used) << c.stored;
}

TEST(ReadingScripts, FasterAndSlowerSteps) {
    std::uint8_t v = 25;
    int expected[] = {18, 11, 4, 1, 1};
    for (int e : expected) {
        // Each faster step subtracts 7 and stops at 1: 25, 18, 11, 4, then 1 twice.
        v = fasterInterval(v);
        EXPECT_EQ(v, e);
    }
    // A stored 0 is first read as 25, so one step gives 18.
    EXPECT_EQ(fasterInterval(0), 18);
    // Slower adds 7 and stops at 200: 198 gives 200, and 0 again starts from 25 and gives 32.
    EXPECT_EQ(slowerInterval(25), 32);
    EXPECT_EQ(slowerInterval(198), 200);
    EXPECT_EQ(slowerInterval(0), 32);
}

TEST(ReadingScripts, AutoScrollScriptBytes) {
    ReadingScriptOptions o;
    o.storedInterval = 0;
    // The stored 0 appears in the script as the default 25, and without copy protection the
    // clipboard is left alone.
    auto r = readingScript(o);
    EXPECT_FALSE(r.clearClipboard);
    EXPECT_EQ(r.text, "<script language=\"javascript\">\n"
                      "var currentpos,timer;\n"
                      "function initialize()\n"
                      "{\n"
                      "  timer=setInterval(\"scrollwindow()\",25);\n"
                      "}\n"
                      "function sc(){\n"
                      "if (event.button==1){\n"
                      "  clearInterval(timer);\n"
                      "}\n"
                      "} \n"
                      "function scrollwindow()\n"
                      " {\n"
                      "   currentpos=document.body.scrollTop;\n"
                      "   window.scroll(0,++currentpos);\n"
                      "   if (currentpos != document.body.scrollTop)\n"
                      "     clearInterval(timer);\n"
                      " }\n"
                      " document.onmousedown=sc\n"
                      " document.ondblclick=initialize\n"
                      " </script>");
}

TEST(ReadingScripts, CopyGuardLines) {
    const std::string guard =
        " document.ondragstart=new Function(\"event.returnValue=false;\");\n"
        " document.onbeforecopy=new Function(\"event.returnValue=false;\");\n"
        " document.oncontextmenu=new Function(\"event.returnValue=false;\");\n"
        " document.onkeydown=new Function(\"event.returnValue=false;\");\n";
    const std::string select =
        " document.onselectstart =new Function(\"event.returnValue=false;\");\n";
    ReadingScriptOptions o;
    o.copyProtected = true;
    o.catalogTabActive = false;
    auto r = readingScript(o);
    // Off the catalog tab the guard lines sit just before the 10-character closing tag, after the
    // scroll script.
    EXPECT_EQ(r.text.substr(r.text.size() - guard.size() - 10), guard + " </script>");

    o.autoScrollOff = true;
    o.catalogTabActive = true;
    // With auto-scroll off only the guard block is left, inside a tag with different casing; on
    // the catalog tab the select-start line is added and the clipboard is to be cleared.
    r = readingScript(o);
    EXPECT_TRUE(r.clearClipboard);
    EXPECT_EQ(r.text, "<Script Language=\"javascript\">" + guard + select + " </Script>");

    o.copyProtected = false;
    // With neither auto-scroll nor protection there is nothing to emit, so the text is empty.
    EXPECT_EQ(readingScript(o).text, "");
}

TEST(ReadingScripts, HtmlgdcopyAppendsOnlyToReadOnlyPages) {
    qktest::TempDir dir;
    auto page = dir.path() / "e.htm";
    qktest::writeBytes(page, "<html></html>");
    ReadingScriptOptions o;
    // With the second argument false nothing is returned and the file is left as it was.
    EXPECT_TRUE(htmlgdcopy(page, false, false, o).text.empty());
    EXPECT_EQ(qktest::readBytes(page), "<html></html>");
    auto r = htmlgdcopy(page, true, false, o);
    // The returned text is exactly what was appended to the page.
    EXPECT_EQ(qktest::readBytes(page), "<html></html>" + r.text);
    auto txt = dir.path() / "e.txt";
    qktest::writeBytes(txt, "x");
    // With the third argument true, a .txt file is left unchanged and no script is returned, even
    // though the second argument is true.
    EXPECT_TRUE(htmlgdcopy(txt, true, true, o).text.empty());
    EXPECT_EQ(qktest::readBytes(txt), "x");
}

TEST(ReadingScripts, EngineGuardScriptCoversWhatTheRightsForbid) {
    // A default guard forbids nothing, so no script is built.
    EXPECT_EQ(engineGuardScript({}), "");
    PageGuard g;
    g.noCopy = true;
    std::string js = engineGuardScript(g);
    for (const char* needle : {"'contextmenu'", "'copy'", "'cut'", "'dragstart'", "selectstart",
                               "user-select:none", "removeAllRanges"})
        EXPECT_NE(js.find(needle), std::string::npos) << needle;
    // Forbidding copy does not block printing.
    EXPECT_EQ(js.find("window.print"), std::string::npos);
    // Off the catalog tab the appended script lets readers select; the engine does not, since
    // a selection there fills the X11 primary selection.
    g.selectionToo = false;
    EXPECT_NE(engineGuardScript(g).find("selectstart"), std::string::npos);
    g.noCopy = false;
    g.noPrint = true;
    js = engineGuardScript(g);
    // noPrint replaces window.print and adds a print media rule, without any copy handlers.
    EXPECT_NE(js.find("window.print = function(){}"), std::string::npos);
    EXPECT_NE(js.find("@media print"), std::string::npos);
    EXPECT_EQ(js.find("'copy'"), std::string::npos);
}

TEST(ReadingScripts, EngineScrollScriptUsesTheInterval) {
    // The interval is put into setInterval as given, and 0 falls back to 25 as the stored value
    // does.
    EXPECT_NE(engineScrollScript(40).find("setInterval(step, 40)"), std::string::npos);
    EXPECT_NE(engineScrollScript(0).find("setInterval(step, 25)"), std::string::npos);
}
