/*
 * Builds the GBK text of pages the program generates for content that is not itself a page: simple
 * title-and-body pages, a one-frame wrapper, and picture, DjVu, banner, redirect and catalog
 * pages. Most builders collect lines and join them with CR LF through joinCrLf, and every inserted
 * name or address goes through htmlEscape. Only createhtml and djvutohtm write files, both through
 * writeText. The link helpers return single anchors for the page editor.
 */
#include "view/page/page_builders.h"

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "view/gbk_literal.h"
#include "view/page/html_escape.h"
#include "view/page/html_text.h"
#include "view/page/page_text.h"

namespace qk::view {

namespace fs = std::filesystem;

namespace {

// The separator goes only between lines, so the text has no trailing CR LF.
std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += kCrLf;
        out += lines[i];
    }
    return out;
}

std::string withHttp(std::string_view address) {
    std::string a(address);
    if (gbk::lower(a.substr(0, 4)) != "http") a = "http://" + a;
    return a;
}

} // namespace

std::string createhtmlText(const SimplePage& page) {
    // The head keeps its own line feeds; the page's lines are joined with CR LF.
    std::vector<std::string> lines{pageHead()};
    // An empty title falls back to the caller's fallbackTitle.
    const std::string& title = page.title.empty() ? page.fallbackTitle : page.title;
    lines.push_back("<title>" + htmlEscape(title) + "</title>");
    lines.push_back("</head>");
    lines.push_back("<body>");
    if (!page.picture.empty())
        lines.push_back("<p align=\"center\"><img border=\"0\" src=\"" + htmlEscape(page.picture) +
                        "\" width=\"100%\" height=\"100%\"></p>");
    // The body is markup and is not escaped, unlike the title and picture.
    if (!page.body.empty()) lines.push_back(page.body);
    lines.push_back("</body>");
    lines.push_back("</html>");
    // The trailer lands after "</html>", on its own line.
    if (!page.trailer.empty()) lines.push_back(page.trailer);
    return joinCrLf(lines);
}

Status createhtml(const fs::path& path, const SimplePage& page) {
    return writeText(path, createhtmlText(page));
}

std::string framePageText(std::string_view target) {
    // The frame named "main" loads the target; the noframes text is shown only by browsers without
    // frame support.
    return pageHead() + "</head><frameset rows=\"64\"><frame name=\"main\" src=\"" +
           htmlEscape(target) + "\"> <noframes><body>" +
           G("<p>此网页使用了框架，但您的浏览器不支持框架。</p>") +
           "</body></noframes></frameset></html>";
}

std::string picturePageText(std::string_view picture) {
    // This page has its own fixed head with a gb2312 charset, instead of pageHead().
    return joinCrLf({
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
        "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 4.0\">",
        "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">",
        "<title>picture</title>",
        "</head>",
        "<body topmargin=\"0\" leftmargin=\"0\">",
        "<table border=\"0\" width=\"100%\" height=\"100%\">",
        "<tr>",
        "<td>",
        "<p align=\"center\"><img border=\"0\" src=\"" + htmlEscape(picture) + "\"></p>",
        "</td>",
        "</tr>",
        "</table>",
        "</body>",
        "</html>",
    });
}

std::string djvuPageText(std::string_view djvuName, bool protectedArg) {
    return joinCrLf({
        "<HTML lang=en xml:lang=\"en\" xmlns=\"http://www.w3.org/1999/xhtml\">",
        "<HEAD>",
        "<TITLE></TITLE>",
        "<META http-equiv=content-type content=\"text/html; charset=GB2312\">",
        "<BODY topmargin=\"0\" leftmargin=\"0\" onselectstart=\"return false;\" "
        "oncontextmenu=\"return false;\" scroll=\"no\">",
        "<DIV id=ipbwrapper>",
        "<OBJECT CLASSID=\"CLSID:0E8D0700-75DF-11D3-8B4A-0008C7450C4A\" WIDTH=\"100%\" "
        "HEIGHT=\"100%\">",
        "<PARAM NAME=\"SRC\" VALUE=\"" + htmlEscape(djvuName) + "\">",
        protectedArg ? "<PARAM NAME=\"toolbar\" VALUE=\"true,bottom-rotate,print,save\">"
                     : "<PARAM NAME=\"toolbar\" VALUE=\"true,bottom-rotate\">",
        "<PARAM NAME=\"menu\" VALUE=\"no\"></OBJECT></DIV></BODY></HTML>",
    });
}

fs::path djvutohtm(std::string_view djvuName, const fs::path& page, bool protectedArg) {
    // Status converts to false on a failed write, which gives the empty path.
    if (!writeText(page, djvuPageText(djvuName, protectedArg))) return {};
    return page;
}

std::string bannerPageText(const BannerPage& b) {
    std::vector<std::string> lines{pageHead()};
    lines.push_back("<style>a{TEXT-DECORATION:none}</style>");
    lines.push_back("<style fprolloverstyle>A:hover {color: #800000; font-weight: bold}");
    lines.push_back("</style>");
    lines.push_back("</head>");
    lines.push_back("<body topmargin=\"0\" leftmargin=\"0\" onselectstart=\"return false;\" "
                    "oncontextmenu=\"return false;\" scroll=\"no\">");
    lines.push_back("<p align=\"center\">");
    if (!b.linkAddress.empty())
        lines.push_back("<a href=\"" + htmlEscape(withHttp(b.linkAddress)) +
                        "\" target=\"_blank\">");
    // keepSize writes the banner's own width and height as bare numbers; otherwise the banner is
    // stretched to 100% both ways.
    if (b.keepSize)
        lines.push_back("<img border=\"0\" src=\"" + htmlEscape(b.picture) + "\" width=" +
                        std::to_string(b.width) + " height=" + std::to_string(b.height) + ">");
    else
        lines.push_back("<img border=\"0\" src=\"" + htmlEscape(b.picture) +
                        "\" width=\"100%\" height=\"100%\">");
    if (!b.linkAddress.empty()) lines.push_back("</a>");
    lines.push_back("</p>");
    lines.push_back("</body>");
    lines.push_back("</html>");
    return joinCrLf(lines);
}

std::string webEntryAddress(std::string_view address, std::string_view bookId,
                            std::string_view userName) {
    std::string a(address);
    // The test is case-sensitive, so an address that already carries the parameters is not
    // extended a second time.
    if (gbk::find(a, "qkbkid=") == std::string::npos) {
        a += (a.find('?') == std::string::npos) ? "?qkbkid=" : "&qkbkid=";
        a += percentEncodeValue(bookId) + "&qkuseid=" + percentEncodeValue(userName);
    }
    return withHttp(a);
}

std::string redirectPageText(std::string_view address) {
    return joinCrLf({
        "<html>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
        "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 4.0\">",
        "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">",
        "<meta http-equiv=\"Refresh\" CONTENT=0;URL=\"" + htmlEscape(address) + "\">",
        "<title>tacrib</title>",
        "</head>",
        "<body>",
        "</body>",
        "</html>",
    });
}

std::string catalogLinkPageText(const std::vector<CatalogLink>& siblings, bool numbering) {
    std::vector<std::string> lines{pageHead(), "</head>", G("<title>目录</title>"), "<body>",
                                   "<table border=\"0\" align=\"center\">"};
    int n = 0;
    for (const auto& s : siblings) {
        ++n;
        lines.push_back("<tr>");
        lines.push_back("<td height=\"28\">");
        // Numbers count from 1 in sibling order and are followed by the GBK enumeration comma.
        std::string label = numbering ? std::to_string(n) + G("、") : std::string();
        lines.push_back("<p><a href=\"http://ml-" + htmlEscape(s.baseName) + "\">" + label +
                        htmlEscape(s.name) + "</a></p>");
        lines.push_back("</td>");
        lines.push_back("</tr>");
    }
    lines.push_back("</table>");
    lines.push_back("</body>");
    lines.push_back("</html>");
    // Unlike the other builders, this page ends with a CR LF.
    return joinCrLf(lines) + std::string(kCrLf);
}

std::string entryPageLink(std::string_view baseName, std::string_view keyword,
                          std::string_view linkText) {
    std::string href = "http://ml-" + std::string(baseName);
    // The keyword is added only when it is not blank, but then as given, untrimmed.
    if (!gbk::trim(keyword).empty()) href += "/gjz" + std::string(keyword);
    return "<a href=\"" + htmlEscape(href) + "\">" + htmlEscape(linkText) + "</a>";
}

std::string specialPageLink(std::string_view choice) {
    struct Row {
        const char* caption;
        const char* html;
    };
    static const Row rows[] = {
        {"插入首页", "<a href=\"http://ml-首页\">首页</a>"},
        {"插入上一页", "<a href=\"http://ml-上一页\">上一页</a>"},
        {"插入下一页", "<a href=\"http://ml-下一页\">下一页</a>"},
        {"插入前一级", "<a href=\"http://ml-pretree\">前一级</a>"},
        {"插入后一级", "<a href=\"http://ml-nexttree\">后一级</a>"},
        {"插入返回顶部", "<a href=\"#\">返回顶部</a>"},
        {"插入E书评论", "<a href=\"http://ml-pkebook\">评论</a>"},
    };
    for (const auto& r : rows)
        if (choice == G(r.caption)) return G(r.html);
    return {};
}

} // namespace qk::view
