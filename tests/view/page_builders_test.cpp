/*
 * Checks the page text builders by calling each with small inputs and comparing the result, or a
 * piece found in it, with the exact markup expected. Most cases also check how titles, picture
 * names, addresses and link texts are escaped or encoded. G(...) wraps every Chinese literal, so
 * the expected text is in the same form the builders emit. Only the folder test touches the disk,
 * inside a throwaway TempDir.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/gbk_literal.h"
#include "view/page/page_builders.h"
#include "view/page/page_text.h"

using namespace qk::view;

TEST(PageBuilders, SimplePage) {
    SimplePage p;
    p.title = "T&C";
    p.body = "<b>x</b>";
    p.trailer = "<!-- end -->";
    // The title's & becomes &amp;, while the body goes in raw. The trailer follows the closing
    // </html> with no line break.
    EXPECT_EQ(createhtmlText(p), pageHead() + "\r\n<title>T&amp;C</title>\r\n</head>\r\n<body>\r\n"
                                              "<b>x</b>\r\n</body>\r\n</html>\r\n<!-- end -->");
    // With no title the fallbackTitle is used. With no trailer the text ends right after
    // </html>\r\n.
    SimplePage blank;
    blank.fallbackTitle = "Book";
    EXPECT_EQ(createhtmlText(blank),
              pageHead() + "\r\n<title>Book</title>\r\n</head>\r\n<body>\r\n</body>\r\n</html>");
    SimplePage pic;
    pic.picture = "a\"b.jpg";
    // The quote inside the picture name must come out as &quot; in the src attribute of the
    // centred image paragraph.
    EXPECT_NE(createhtmlText(pic).find("<p align=\"center\"><img border=\"0\" src=\"a&quot;b.jpg\" "
                                       "width=\"100%\" height=\"100%\"></p>"),
              std::string::npos);
}

TEST(PageBuilders, CreatehtmlMakesTheFolder) {
    qktest::TempDir dir;
    auto path = dir.path() / "a" / "b" / "htmblank.htm";
    // Both missing folders a and b must be made before the file can be written.
    ASSERT_TRUE(createhtml(path, SimplePage{}));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(PageBuilders, FramePage) {
    // The path goes into the frame's src exactly as given, and the frame is named main.
    EXPECT_EQ(framePageText("/tmp/x/e.htm"),
              pageHead() +
                  "</head><frameset rows=\"64\"><frame name=\"main\" src=\"/tmp/x/e.htm\">"
                  " <noframes><body>" +
                  G("<p>此网页使用了框架，但您的浏览器不支持框架。</p>") +
                  "</body></noframes></frameset></html>");
}

TEST(PageBuilders, DjvuPageToolbarFollowsTheArgument) {
    std::string prot = djvuPageText("a.djvu", true);
    std::string open = djvuPageText("a.djvu", false);
    // Passing true adds print and save to the toolbar value. Passing false leaves only
    // true,bottom-rotate.
    EXPECT_NE(prot.find("<PARAM NAME=\"toolbar\" VALUE=\"true,bottom-rotate,print,save\">"),
              std::string::npos);
    EXPECT_NE(open.find("<PARAM NAME=\"toolbar\" VALUE=\"true,bottom-rotate\">"),
              std::string::npos);
    EXPECT_NE(open.find("<PARAM NAME=\"SRC\" VALUE=\"a.djvu\">\r\n"), std::string::npos);
    // Pins the opening 70 characters and the last 10, so the page starts with the HTML tag and
    // ends with the body and HTML closing tags.
    EXPECT_EQ(open.substr(0, 70),
              "<HTML lang=en xml:lang=\"en\" xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<HE");
    EXPECT_EQ(open.substr(open.size() - 10), "DY></HTML>");
}

TEST(PageBuilders, BannerPageEscapesTheLink) {
    BannerPage b;
    b.picture = "banner.gif";
    b.linkAddress = "example.test/?a=1&b=\"2\"";
    std::string t = bannerPageText(b);
    EXPECT_NE(t.find("<a href=\"http://example.test/?a=1&amp;b=&quot;2&quot;\" target=\"_blank\">"),
              std::string::npos);
    EXPECT_NE(t.find("width=\"100%\" height=\"100%\">\r\n</a>"), std::string::npos);
    b.linkAddress.clear();
    b.keepSize = true;
    b.width = 468;
    b.height = 60;
    t = bannerPageText(b);
    // An empty link address drops the anchor. With keepSize the picture takes its own unquoted
    // width and height instead of 100%.
    EXPECT_EQ(t.find("<a "), std::string::npos);
    EXPECT_NE(t.find("<img border=\"0\" src=\"banner.gif\" width=468 height=60>"),
              std::string::npos);
}

TEST(PageBuilders, WebEntryAddressEncodesTheUserName) {
    EXPECT_EQ(webEntryAddress("www.example.test/p", "B1", "u&x=y"),
              "http://www.example.test/p?qkbkid=B1&qkuseid=u%26x%3Dy");
    // An address that already has a query gets & instead. The Chinese name is percent-encoded byte
    // by byte.
    EXPECT_EQ(webEntryAddress("http://h/p?a=1", "B1", G("张")),
              "http://h/p?a=1&qkbkid=B1&qkuseid=%D5%C5");
    // When qkbkid is already present the address comes back unchanged, upper-case scheme included.
    EXPECT_EQ(webEntryAddress("HTTPS://h/?qkbkid=7", "B1", "u"), "HTTPS://h/?qkbkid=7");
    // The redirect page escapes the whole address, so the injected quote and tags stay inside the
    // URL attribute.
    EXPECT_NE(redirectPageText("http://h/?a=1&b=2\"><script>")
                  .find("URL=\"http://h/?a=1&amp;b=2&quot;&gt;&lt;script&gt;\">"),
              std::string::npos);
}

TEST(PageBuilders, CatalogLinkPage) {
    std::vector<CatalogLink> s{{"{A}", G("甲")}, {"{B}", "<b>"}};
    std::string t = catalogLinkPageText(s, true);
    EXPECT_NE(t.find("<p><a href=\"http://ml-{A}\">1" + G("、甲") + "</a></p>\r\n"),
              std::string::npos);
    EXPECT_NE(t.find("<p><a href=\"http://ml-{B}\">2" + G("、") + "&lt;b&gt;</a></p>"),
              std::string::npos);
    EXPECT_NE(t.find(G("<title>目录</title>")), std::string::npos);
    // Passing false leaves out the numbering, so no 、 appears anywhere.
    EXPECT_EQ(catalogLinkPageText(s, false).find(G("、")), std::string::npos);
}

TEST(PageBuilders, PageLinks) {
    // The keyword follows /gjz in the href, and the link text is escaped.
    EXPECT_EQ(entryPageLink("{X}", G("关键词"), "a<b"),
              "<a href=\"http://ml-{X}/gjz" + G("关键词") + "\">a&lt;b</a>");
    // A keyword of only spaces counts as none, so no /gjz is added.
    EXPECT_EQ(entryPageLink("{X}", "  ", "t"), "<a href=\"http://ml-{X}\">t</a>");
    // The 插入 prefix is dropped, and the rest serves as both the ml- target and the link text.
    EXPECT_EQ(specialPageLink(G("插入上一页")), G("<a href=\"http://ml-上一页\">上一页</a>"));
    EXPECT_EQ(specialPageLink(G("插入返回顶部")), G("<a href=\"#\">返回顶部</a>"));
    // An unknown name gives an empty string rather than a link.
    EXPECT_EQ(specialPageLink("x"), "");
}
