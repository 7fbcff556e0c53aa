/*
 * Checks that cleanPage turns loose HTML into well-formed XHTML for EPUB pages. It closes or moves
 * tags, drops scripts, styles and objects, maps links and pictures through the XhtmlLinks
 * callbacks and keeps only safe CSS. wellFormed is a small scanner standing in for an XML parser.
 * It walks the text, accepting only known entities, lowercase tags with double-quoted attribute
 * values, and balanced open and close tags. pageTextAsUtf8 reads GBK pages as GBK and leaves pages
 * declared UTF-8 as they are.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "export/epub/xhtml_page.h"

namespace {

using qk::exports::cleanPage;
using qk::exports::XhtmlLinks;

// Balanced tags, quoted attributes and no stray "&" or "<": what an XML parser insists on.
::testing::AssertionResult wellFormed(const std::string& x) {
    // Stack of tag names still open, innermost last.
    std::vector<std::string> open;
    // Anchored at the current "<". Group 1 marks a closing tag, group 2 is the name, group 3 the
    // attributes, and group 4 a self-closing slash. An attribute value may hold "&" only as part
    // of an entity.
    static const std::regex tag(
        R"(^<(/?)([a-z0-9]+)((?:\s+[a-z-]+="[^"<&]*(?:&[a-z#0-9]+;[^"<&]*)*")*)\s*(/?)>)");
    for (std::size_t i = 0; i < x.size();) {
        if (x[i] == '&') {
            static const std::regex ent(R"(^&(amp|lt|gt|quot|#[0-9]+);)");
            std::smatch m;
            // Twelve characters are enough for any accepted entity, and copying no more keeps the
            // search short.
            std::string rest = x.substr(i, 12);
            if (!std::regex_search(rest, m, ent))
                return ::testing::AssertionFailure() << "stray & at " << i << ": " << x;
            i += m.length(0);
            continue;
        }
        if (x[i] != '<') {
            if (x[i] == '>') return ::testing::AssertionFailure() << "stray > in " << x;
            ++i;
            continue;
        }
        std::smatch m;
        std::string rest = x.substr(i);
        if (!std::regex_search(rest, m, tag))
            return ::testing::AssertionFailure() << "bad tag at " << i << ": " << x;
        // A closing tag must match the innermost open one exactly.
        if (m[1] == "/") {
            if (open.empty() || open.back() != m[2])
                return ::testing::AssertionFailure() << "unbalanced </" << m[2] << "> in " << x;
            open.pop_back();
        } else if (m[4] != "/") {
            open.push_back(m[2]);
        }
        i += m.length(0);
    }
    if (!open.empty())
        return ::testing::AssertionFailure() << "unclosed <" << open.back() << "> in " << x;
    return ::testing::AssertionSuccess();
}

// Only "a.files/p.jpg" has a packaged picture and only "next" an internal page. Every other source
// or target maps to an empty string, the "no mapping" answer.
XhtmlLinks links() {
    XhtmlLinks l;
    l.picture = [](const std::string& src) {
        return src == "a.files/p.jpg" ? "images/i0.jpg" : "";
    };
    l.internal = [](const std::string& t) { return t == "next" ? "e2.xhtml" : ""; };
    return l;
}

TEST(XhtmlPage, ForgivingHtmlBecomesStrictXhtml) {
    const char* pages[] = {
        "<p>one<p>two<div>three</p></div>",
        "<table><tr><td>a<td>b</table>x</td>",
        "text<li>item<li>item 2</ul><b><i>x</b></i>",
        "<ul> <p>para</p> </ul><table> stray <b>bold</b></table>",
        "<font color=red size=4>c</font><center>m</center><td>lonely</td><tr>z",
        "<a href=\"a.htm\"><a href=\"http://x.org/?a=1&b=2\">link</a>",
        "a < b && c > d &nbsp;&copy;&bogus; &#0; &#x4e2d;",
        "<TABLE border=1><TBODY><TR><TD colspan=2 align=center>c</TD></TR></TBODY></TABLE>",
        "<dl><dt>t<dd>d</dl><dd>loose</dd><hr><br><img src=\"a.files/p.jpg\" width=100%>",
        "<p>unclosed <span>spans <b>everywhere",
    };
    // Every page, however broken, must come out well-formed; its source is printed on failure.
    for (const char* p : pages) {
        const auto c = cleanPage(p, links());
        EXPECT_TRUE(wellFormed(c.body)) << p;
    }
    // An unclosed cell ends where the next one starts.
    EXPECT_EQ(cleanPage("<table><tr><td>a<td>b<tr><td>c</table>", links()).body,
              "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>");
}

TEST(XhtmlPage, ScriptsGoLinksAndPicturesAreMapped) {
    const std::string page =
        "<html><head><title>T &amp; U</title><style>p{color:red}@font-face{font-family:x;}"
        "b{background:url(x.png)}</style><script>alert('<p>')</script></head>"
        "<body onload=\"evil()\"><!--[if gte vml 1]><p>vml</p><![endif]-->"
        "<p onclick=\"x()\" align=\"center\">Hi&nbsp;<a href=\"http://ml-next\">next</a> "
        "<a href=\"http://ml-gone\">gone</a> <a href=\"javascript:x()\">js</a>"
        "<img src=\"a.files/p.jpg\" alt=\"pic\" width=\"120\"><img src=\"http://x/y.gif\">"
        "</p><object data=\"a.swf\"><p>fallback</p></object><iframe src=\"x\"></iframe>"
        "</body></html>";
    const auto c = cleanPage(page, links());
    // The title keeps its entity as written.
    EXPECT_EQ(c.title, "T &amp; U");
    // Script, style, head, the VML block, the object with its fallback and the iframe are all
    // gone, and so are event attributes. align becomes a text-align style and &nbsp; becomes
    // U+00A0 in UTF-8. An unmapped ml link or a javascript href loses its href. A mapped picture
    // becomes a self-closed img, and an unmapped remote picture is dropped.
    EXPECT_EQ(c.body,
              "<p style=\"text-align:center\">Hi\xC2\xA0<a href=\"e2.xhtml\">next</a> <a>gone</a> "
              "<a>js</a><img src=\"images/i0.jpg\" alt=\"pic\" width=\"120\"/></p>");
    EXPECT_NE(c.css.find("p{color:red}"), std::string::npos);
    // CSS rules are kept, but @font-face blocks and url() references are dropped.
    EXPECT_EQ(c.css.find("font-face"), std::string::npos);
    EXPECT_EQ(c.css.find("url("), std::string::npos);
}

TEST(XhtmlPage, GbkPagesAreReadAsGbk) {
    const std::string gbk = "<p>\xB5\xDA\xD2\xBB\xD5\xC2</p>"; // 第一章
    EXPECT_EQ(qk::exports::pageTextAsUtf8(gbk), "<p>\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0</p>");
    const std::string utf8 = "<meta charset=utf-8><p>\xE7\xAC\xAC</p>";
    // A page that declares utf-8 is returned byte for byte.
    EXPECT_EQ(qk::exports::pageTextAsUtf8(utf8), utf8);
}

} // namespace
