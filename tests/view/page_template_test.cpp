/*
 * Checks how an entry becomes a page through a template. The template's body marker is found in
 * either of its two forms, and the page's body, or plain text split into paragraphs, replaces it.
 * A [文档标题] placeholder becomes the escaped entry name. The fixture tests run htmlcmodel on real
 * files for three setups: no template, an ordinary template, and a frame template whose main frame
 * file is found by getmaimhtm. The frame setup writes its output into the book's data folder and a
 * frame page into the settings folder.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/gbk_literal.h"
#include "view/page/page_template.h"
#include "view/page/page_text.h"

using namespace qk::view;

TEST(PageTemplate, FirstMarkerFormTakesPrecedence) {
    // Both marker forms are present, and the Chinese one wins.
    std::string both = "<body>qkebookhtm " + G("网页模板正文内容") + "</body>";
    auto m = findBodyMarker(both);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, G("网页模板正文内容"));
    // The upper-case ASCII marker is found, and its text is reported in lower case.
    auto only = findBodyMarker("<body>QKEBOOKHTM</body>");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->text, "qkebookhtm");
    EXPECT_FALSE(findBodyMarker("<body>nothing</body>"));

    // The page body "PAGE" replaces only the chosen marker, so the other form stays as literal
    // text.
    auto filled = fillTemplate(both, "<body>PAGE</body>", "", "n");
    ASSERT_TRUE(filled);
    EXPECT_EQ(*filled, "<body>qkebookhtm PAGE</body>");
}

TEST(PageTemplate, ParagraphTagRules) {
    // paragraphTagBefore gives the nearest open <p…> tag before the position, lower-cased. If that
    // paragraph is closed before the marker, or no complete tag exists, the result is a bare <p>.
    struct Case {
        const char* tpl;
        const char* tag;
    } cases[] = {
        {"<table><tr><td><p align=center>qkebookhtm</p></td></tr></table>", "<p align=center>"},
        {"<P Align=\"Right\" class=x>qkebookhtm", "<p align=\"right\" class=x>"},
        {"<p align=left>x</p><table><td>qkebookhtm</td>", "<p>"},
        {"<body>qkebookhtm", "<p>"},
        {"<p", "<p>"},
    };
    for (const auto& c : cases) {
        std::string t = c.tpl;
        std::size_t pos = t.find("qkebookhtm");
        // A template without the marker is searched up to its end.
        if (pos == std::string::npos) pos = t.size();
        EXPECT_EQ(paragraphTagBefore(t, pos), c.tag) << c.tpl;
    }
}

TEST(PageTemplate, ThreeLineTextInACentredCellBecomesThreeCentredParagraphs) {
    // Each CRLF-separated line is wrapped in the template's paragraph tag, nested inside that
    // paragraph. The name's < and > are escaped in the title.
    std::string tpl = "<html><title>[" + G("文档标题") + "]</title><table><tr><td>" +
                      "<p align=center>" + G("网页模板正文内容") + "</p></td></tr></table></html>";
    auto out = fillTemplate(tpl, "", "one\r\ntwo\r\nthree", G("章 <一>"));
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "<html><title>" + G("章 &lt;一&gt;") +
                        "</title><table><tr><td><p align=center><p align=center>one</p>"
                        "<p align=center>two</p><p align=center>three</p></p></td></tr></table>"
                        "</html>");
}

TEST(PageTemplate, PlainTextIsEscaped) {
    // Plain text is escaped before insertion, so it cannot add tags.
    auto out = fillTemplate("<body>qkebookhtm</body>", "", "<script>x()</script>", "n");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->find("<script>"), std::string::npos);
    EXPECT_NE(out->find("&lt;script&gt;"), std::string::npos);
}

TEST(PageTemplate, MissingPiecesGiveNothing) {
    // Three failures give no result: no marker in the template, no body in the page, or a body
    // that is never closed.
    EXPECT_FALSE(fillTemplate("<body>no marker</body>", "<body>x</body>", "", "n"));
    EXPECT_FALSE(fillTemplate("<body>qkebookhtm</body>", "<html>no body</html>", "", "n"));
    EXPECT_FALSE(fillTemplate("<body>qkebookhtm</body>", "<body>unclosed", "", "n"));
}

TEST(PageTemplate, ReplSubstrRepeatsForNewOccurrences) {
    // The upper-case X is replaced too, so matching ignores case.
    EXPECT_EQ(replSubstr("aXbxc", "x", "-"), "a-b-c");
    // A replacement forming the searched text again is caught by the next pass.
    EXPECT_EQ(replSubstr("aabb", "ab", "b"), "bb");
    // A replacement containing the searched text is done once.
    EXPECT_EQ(replSubstr("ab", "a", "aa"), "aab");
}

// Each test gets its own temporary folder, with "settings" for templates and "content" for entry
// pages.
class TemplateFiles : public ::testing::Test {
protected:
    qktest::TempDir dir;
    std::filesystem::path tplDir() const { return dir.path() / "settings"; }
    std::filesystem::path content() const { return dir.path() / "content"; }
};

TEST_F(TemplateFiles, NoTemplateReturnsThePage) {
    auto page = content() / "e.htm";
    qktest::writeBytes(page, "<body>x</body>");
    // The template file does not exist, so the page is both output and display and is left
    // unchanged.
    TemplateSetup setup{tplDir() / "htmlmodel.htm", "", {}};
    auto r = htmlcmodel(page, "", "n", setup);
    EXPECT_EQ(r.output, page);
    EXPECT_EQ(r.displayed, page);
    EXPECT_EQ(qktest::readBytes(page), "<body>x</body>");
}

TEST_F(TemplateFiles, OrdinaryTemplateWrapsThePage) {
    auto tpl = tplDir() / "htmlmodel.htm";
    qktest::writeBytes(tpl, "<html><title>[" + G("文档标题") + "]</title><body bgcolor=red>" +
                                G("网页模板正文内容") + "</body></html>");
    auto page = content() / "e.htm";
    qktest::writeBytes(page, "<html><body><p>entry text</p></body></html>");
    // A template without frames has no main frame name.
    TemplateSetup setup{tpl, getmaimhtm(tpl), {}};
    EXPECT_EQ(setup.mainFrameName, "");
    auto r = htmlcmodel(page, "", G("名"), setup);
    EXPECT_EQ(r.output, page);
    // The template's body tag stays, the page's body content replaces the marker, and the title
    // becomes the name.
    EXPECT_EQ(qktest::readBytes(page), "<html><title>" + G("名") +
                                           "</title><body bgcolor=red><p>entry text</p></body>"
                                           "</html>");
}

TEST_F(TemplateFiles, FrameTemplateFillsTheMainFrame) {
    auto tpl = tplDir() / "htmlmodel.htm";
    qktest::writeBytes(tpl, "<html><frameset cols=\"20%,*\"><frame name=\"left\" src=\"l.htm\">"
                            "<frame name=\"main\" src=\"Main.htm\"></frameset></html>");
    qktest::writeBytes(tplDir() / "Main.htm", "<body>qkebookhtm</body>");
    // The main frame's src names a file that holds the marker, so that name is returned.
    EXPECT_EQ(getmaimhtm(tpl), "Main.htm");

    auto bookData = dir.path() / "data" / "book1";
    // The book's own copy of Main.htm, marked with [frame], is used rather than the one in
    // settings.
    qktest::writeBytes(bookData / "Main.htm", "<body>[frame]qkebookhtm</body>");
    auto page = content() / "e.htm";
    qktest::writeBytes(page, "<body>E</body>");
    TemplateSetup setup{tpl, "Main.htm", bookData};
    auto r = htmlcmodel(page, "", "n", setup);
    // The page goes into the book data folder, and htmlmodel1.htm in settings is shown, pointing
    // its main frame at e.htm. The original page is removed.
    EXPECT_EQ(r.output, bookData / "e.htm");
    EXPECT_EQ(r.displayed, tplDir() / "htmlmodel1.htm");
    EXPECT_EQ(qktest::readBytes(bookData / "e.htm"), "<body>[frame]E</body>");
    EXPECT_NE(qktest::readBytes(tplDir() / "htmlmodel1.htm").find("src=\"e.htm\""),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(page));
}

TEST_F(TemplateFiles, FrameTemplateErrors) {
    auto tpl = tplDir() / "htmlmodel.htm";
    qktest::writeBytes(tpl, "<frameset><frame name=\"side\" src=\"a.htm\"></frameset>");
    // With no main frame, or when the main frame's file lacks the marker, the result is "error".
    // Unquoted attributes are still read.
    EXPECT_EQ(getmaimhtm(tpl), "error");
    qktest::writeBytes(tpl, "<frameset><frame name=main src=m.htm ></frameset>");
    qktest::writeBytes(tplDir() / "m.htm", "<body>no marker</body>");
    EXPECT_EQ(getmaimhtm(tpl), "error");
    qktest::writeBytes(tplDir() / "m.htm", "<body>qkebookhtm</body>");
    EXPECT_EQ(getmaimhtm(tpl), "m.htm");
    // A src that climbs out of the template folder is refused with "error". A missing template
    // gives "".
    qktest::writeBytes(tpl, "<frameset><frame name=\"main\" src=\"../../etc/x\"></frameset>");
    EXPECT_EQ(getmaimhtm(tpl), "error");
    EXPECT_EQ(getmaimhtm(tplDir() / "missing.htm"), "");
}

TEST_F(TemplateFiles, TextThroughTemplate) {
    auto tpl = tplDir() / "htmlmodel.htm";
    qktest::writeBytes(tpl, "<body><p align=center>qkebookhtm</p></body>");
    auto page = content() / "txthtml3.htm";
    TemplateSetup setup{tpl, "", {}};
    // With text given, the page is built from the text even though no page file exists yet.
    auto r = htmlcmodel(page, "a\r\nb", "n", setup);
    EXPECT_EQ(r.output, page);
    EXPECT_EQ(qktest::readBytes(page), "<body><p align=center><p align=center>a</p><p "
                                       "align=center>b</p></p></body>");
}
