/*
 * Tests the HTML text helpers. Plain text becomes escaped paragraphs whose tag comes from a
 * paragraph format. Text is pulled from pages with tags stripped and entities decoded, and chosen
 * tags are removed. Titles are read and written, and GBK text is percent-encoded. The variants
 * that take a path rewrite the page file in place and return true on success.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/gbk_literal.h"
#include "view/page/html_text.h"

using namespace qk::view;

namespace {
// This is the default tag every txttohtml line starts with: 150% line height, zero margins and no
// indent.
const std::string kTag = "<p style=\"line-height: 150%;margin-top: 0; margin-bottom: 0; "
                         "word-spacing: 3; text-indent: 0; \">";
}

TEST(TxtToHtml, EscapesMarkupSoPastedTextCannotCarryScript) {
    // Spaces become &nbsp; as well as markup characters being escaped.
    EXPECT_EQ(txttohtml("a<b & c"), kTag + "a&lt;b&nbsp;&amp;&nbsp;c</p>");
    std::string page = txttohtml("<script>alert(\"x\")</script>");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"), std::string::npos);
}

TEST(TxtToHtml, EveryLineBecomesAParagraph) {
    EXPECT_EQ(txttohtml("one\r\ntwo"), kTag + "one</p>" + kTag + "two</p>");
    EXPECT_EQ(txttohtml("one\ntwo"), kTag + "one</p>" + kTag + "two</p>");
    // Empty text still produces one empty paragraph.
    EXPECT_EQ(txttohtml(""), kTag + "</p>");
    // Double-byte text passes untouched.
    EXPECT_EQ(txttohtml(G("中文")), kTag + G("中文") + "</p>");
}

TEST(TxtToHtml, ParagraphTagFollowsTheTextFormat) {
    ParagraphFormat f;
    f.lineSpacing = 1.5;
    f.spaceBefore = 4;
    f.spaceAfter = 6;
    // The negative offset appears as a positive text-indent of 20, while the margins take
    // spaceBefore and spaceAfter as written.
    f.offset = -20;
    EXPECT_EQ(paragraphStyleTag(f), "<p style=\"line-height: 150%;margin-top: 4; margin-bottom: "
                                    "6; word-spacing: 3; text-indent: 20; \">");
    // A lineSpacing of 2 gives 200%, so the percentage is the factor times 100.
    f.lineSpacing = 2;
    EXPECT_EQ(paragraphStyleTag(f).substr(0, 28), "<p style=\"line-height: 200%;");
}

// htmltostr keeps only the text after the body tag. It drops tags without inserting spaces,
// decodes &amp;, &nbsp;, &lt;, &gt; and &quot;, and returns empty when there is no body.
TEST(HtmlToStr, TakesTheBodyTextsAndDecodesEntities) {
    struct Case {
        const char* page;
        const char* text;
    } cases[] = {
        {"<html><body bgcolor=x>Hello<p>World &amp; more</p></body></html>", "HelloWorld & more"},
        // Text right after a plain <body> is kept (it used to be lost).
        {"<html><BODY>first<br>second</BODY>", "firstsecond"},
        {"<body><p>a&nbsp;&lt;b&gt;&quot;</p>", "a <b>\""},
        {"<html>no body</html>", ""},
        {"<body>tail without close", "tail without close"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmltostr(c.page), c.text) << c.page;
}

TEST(HtmlToStr1, StripsTags) {
    EXPECT_EQ(htmltostr1("<b>bold</b> and <i>it</i>"), "bold and it");
    // A stray '<' with no closing '>' is dropped on its own, leaving both spaces and the text
    // after it.
    EXPECT_EQ(htmltostr1("a < b"), "a  b");
    EXPECT_EQ(htmltostr1(G("<p>中文</p>")), G("中文"));
}

TEST(DeleteHtmlMark, RemovesEveryOccurrenceWithoutCase) {
    // The tag start is matched without case, and each match is removed through its '>'. Closing
    // tags such as </a> stay.
    EXPECT_EQ(deletehtmlmark("x<A href=1>y</a><a name=2>z", "<a"), "xy</a>z");
    EXPECT_EQ(deletehtmlmark("plain", "<a"), "plain");
    qktest::TempDir dir;
    auto p = dir.path() / "p.htm";
    qktest::writeBytes(p, "<font color=red>t</font>");
    ASSERT_TRUE(deletehtmlmark1(p, "<font"));
    EXPECT_EQ(qktest::readBytes(p), "t</font>");
}

TEST(HtmlTitle, GetLowerCasesAndTidies) {
    // The title is lower-cased and its line breaks are removed. A title with no closing tag gives
    // an empty result.
    EXPECT_EQ(gethtmltitle("<head><TITLE>Report ABC</TITLE>"), "report abc");
    EXPECT_EQ(gethtmltitle("<title>Line\r\nTwo</title>"), "linetwo");
    EXPECT_EQ(gethtmltitle("<title>no end"), "");
    // GBK bytes pass through the lower-casing unchanged.
    EXPECT_EQ(gethtmltitle(G("<title>第一章</title>")), G("第一章"));
}

TEST(HtmlTitle, SetEscapesTheTitle) {
    // With no title present, the escaped title plus CRLF is inserted just before </head>. An
    // existing title is replaced, and a page with no head is returned as it is.
    EXPECT_EQ(sethtmltitleText("<head></head>", "a<b>"),
              "<head><title>a&lt;b&gt;</title>\r\n</head>");
    EXPECT_EQ(sethtmltitleText("<head><title>old</title></head>", "new"),
              "<head><title>new</title></head>");
    EXPECT_EQ(sethtmltitleText("<body>no head</body>", "x"), "<body>no head</body>");
    qktest::TempDir dir;
    auto p = dir.path() / "t.htm";
    qktest::writeBytes(p, "<html><head></head></html>");
    ASSERT_TRUE(sethtmltitle(p, "T"));
    EXPECT_EQ(qktest::readBytes(p), "<html><head><title>T</title>\r\n</head></html>");
}

TEST(PercentEncoding, GbkBytesAndPlus) {
    // strtohexstr escapes '+' and the GBK bytes but leaves spaces and plain ASCII.
    // percentEncodeValue also escapes space, '&' and '=', while keeping letters, digits and -_.~
    // as they are.
    EXPECT_EQ(strtohexstr("a+b c"), "a%2Bb c");
    EXPECT_EQ(strtohexstr(G("中")), "%D6%D0");
    EXPECT_EQ(percentEncodeValue("user&x=1 2"), "user%26x%3D1%202");
    EXPECT_EQ(percentEncodeValue(G("张三")), "%D5%C5%C8%FD");
    EXPECT_EQ(percentEncodeValue("A-z_0.~"), "A-z_0.~");
}
