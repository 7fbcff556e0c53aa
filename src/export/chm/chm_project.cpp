/*
 * Builds the texts of a help project from entries added one at a time. addEntry fills the nested
 * contents lines, the flat index lines, the home-page links and the file list in step with each
 * other. projectText, contentsText, indexText and homePageText each wrap what was gathered in
 * fixed headers and join the lines with CR LF. defaultTopic picks the home page or the first page,
 * and that choice goes into both the project's options and its window line.
 */
#include "export/chm/chm_project.h"

#include <cstdio>

#include "view/gbk_literal.h"
#include "view/page/html_escape.h"

namespace qk::exports {

namespace {

constexpr std::uint32_t kAlwaysFlags = 0x40120;
constexpr std::uint32_t kSearchTab = 0x400;
constexpr std::uint32_t kFavouritesTab = 0x1000;
constexpr std::uint32_t kAdvancedSearchTab = 0x20000;
constexpr std::uint32_t kNoToolbar = 0x8000;

std::string hexUpper(std::uint32_t v) {
    char buf[16];
    // The value is written in hex with no prefix and no leading zeros: 0x40120 with the search tab
    // (0x400) gives "40520".
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

void addItem(std::vector<std::string>& to, std::string_view name, std::string_view page) {
    to.emplace_back("    <LI> <OBJECT type=\"text/sitemap\">");
    to.push_back("      <param name=\"Name\" value=\"" + std::string(name) + "\">");
    to.push_back("      <param name=\"Local\" value=\"" + std::string(page) + "\">");
    to.emplace_back("      </OBJECT>");
}

} // namespace

// Every line, the last one included, ends with CR LF.
std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::uint32_t chmWindowFlags(const ChmOptions& o) {
    std::uint32_t f = kAlwaysFlags;
    if (o.search) f |= kSearchTab;
    if (o.favourites) f |= kFavouritesTab;
    if (o.advancedSearch) f |= kAdvancedSearchTab;
    if (o.hideToolbar) f |= kNoToolbar;
    return f;
}

std::string chmWindowDefinition(const ChmOptions& o, std::string_view title,
                                std::string_view topic) {
    // The window line is one comma-separated list. The index field is "" when there is no index,
    // and the topic fills two fields.
    std::string s = "Main=\"" + std::string(title) + "\",\"hhc.hhc\",";
    s += o.index ? "\"hhk.hhk\"" : "\"\"";
    s += ",\"" + std::string(topic) + "\"";
    s += ",\"" + std::string(topic) + "\"";
    s += ",,,,";
    s += ",0x" + hexUpper(chmWindowFlags(o));
    s += "," + std::to_string(o.navigationWidth);
    s += ",0x304E";
    const ChmWindowBounds& w = o.window;
    // A maximized window leaves the position field empty. Otherwise the field holds left, top,
    // right and bottom, so left 10 with width 800 gives a right edge of 810.
    if (w.maximized)
        s += ",";
    else
        s += ",[" + std::to_string(w.left) + "," + std::to_string(w.top) + "," +
             std::to_string(w.left + w.width) + "," + std::to_string(w.top + w.height) + "]";
    s += ",,,";
    s += ",0";
    return s;
}

ChmProject::ChmProject(ChmOptions options, std::string title, std::string folder,
                       std::string compiled)
    : options_(options), title_(std::move(title)), folder_(std::move(folder)),
      compiled_(std::move(compiled)) {}

void ChmProject::addEntry(int level, std::string_view name, std::string_view page) {
    // One list is closed for each level the new entry climbs back and one is opened for each level
    // it goes deeper. Going from level 2 to level 0 writes two "</UL>"; going from 0 to 1 writes
    // one "<UL>".
    for (int l = level; l < previousLevel_; ++l)
        contents_.emplace_back("</UL>");
    for (int l = previousLevel_; l < level; ++l)
        contents_.emplace_back("<UL>");
    previousLevel_ = level;
    addItem(contents_, name, page);
    addItem(index_, name, page);
    std::string link = "<p style=\"line-height: 150%\">";
    // Each level indents the home-page link by four non-breaking spaces.
    for (int l = 0; l < level; ++l)
        link += "&nbsp;&nbsp;&nbsp;&nbsp;";
    link += "<a href=\"" + std::string(page) + "\">" + std::string(name) + "</a> </p>";
    links_.push_back(std::move(link));
    files_.emplace_back(page);
    if (firstPage_.empty()) firstPage_ = std::string(page);
}

std::string ChmProject::defaultTopic() const {
    // With no home page and no entries added, this is empty.
    return options_.homePage ? folder_ + "index.htm" : firstPage_;
}

std::string ChmProject::projectText() const {
    const std::string topic = defaultTopic();
    // The "Full-text search=Yes" text must stay word for word, because the compile retry finds and
    // replaces exactly that text. Without an index, the index line is an empty string and leaves a
    // blank line.
    std::vector<std::string> l{
        "[OPTIONS]",
        "Compatibility=1.1 or later",
        "Compiled file=" + compiled_,
        "Contents file=" + folder_ + "hhc.hhc",
        "Default Window=Main",
        "Default topic=" + topic,
        "Display compile progress=yes",
        options_.fullTextSearch ? "Full-text search=Yes" : "Full-text search=No",
        options_.index ? "Index file=" + folder_ + "hhk.hhk" : std::string(),
        "Language=0x804 " + view::G("中文(中国)"),
        "Title=" + title_,
        "",
        "",
        "[WINDOWS]",
        chmWindowDefinition(options_, title_, topic),
        "[FILES]",
    };
    // The home page is listed first, then every added page in order, repeats included, as when
    // entries share the blank page.
    if (options_.homePage) l.push_back(folder_ + "index.htm");
    l.insert(l.end(), files_.begin(), files_.end());
    return joinCrLf(l);
}

std::string ChmProject::contentsText() const {
    std::vector<std::string> l{
        "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">",
        "<HTML>",
        "<HEAD>",
        "<meta name=\"GENERATOR\" content=\"Microsoft HTML Help Workshop 4.1\">",
        "<!-- Sitemap 1.0 -->",
        "</HEAD><BODY>",
        "<OBJECT type=\"text/site properties\">",
        "  <param name=\"ImageType\" value=\"Folder\">",
        "</OBJECT>",
    };
    // The home page gets its own list above the entries.
    if (options_.homePage) {
        l.emplace_back("<UL>");
        l.emplace_back("  <LI> <OBJECT type=\"text/sitemap\">");
        l.push_back("    <param name=\"Name\" value=\"" + view::G("目录") + "\">");
        l.push_back("    <param name=\"Local\" value=\"" + folder_ + "index.htm\">");
        l.emplace_back("    </OBJECT>");
        l.emplace_back("</UL>");
    }
    l.emplace_back("<UL>");
    l.insert(l.end(), contents_.begin(), contents_.end());
    l.emplace_back("</UL>");
    l.emplace_back("</BODY></HTML>");
    return joinCrLf(l);
}

std::string ChmProject::indexText() const {
    // The index lists the entries flat, in the order they were added.
    std::vector<std::string> l{"<HTML><HEAD></HEAD><BODY>", "<UL>"};
    l.insert(l.end(), index_.begin(), index_.end());
    l.emplace_back("</UL>");
    l.emplace_back("</BODY></HTML>");
    return joinCrLf(l);
}

// The title is HTML-escaped here; the links_ lines are used exactly as addEntry built them.
std::string ChmProject::homePageText() const {
    std::vector<std::string> l{
        "<html>",
        "<head>",
        "<title>" + view::htmlEscape(title_) + "</title>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
        "</head>",
        "",
        "<body bgcolor=\"#FFFFFF\">",
        "<PRE>",
        "<h1 align=\"center\"><font face=\"Verdana, Arial, Helvetica, sans-serif\"><b>" +
            view::htmlEscape(title_) + "</b></font></h1>",
        "<hr width=\"100%\" color=\"red\" noshade>",
        "",
    };
    l.insert(l.end(), links_.begin(), links_.end());
    l.emplace_back("");
    l.emplace_back("<hr width=\"100%\" color=\"blue\" noshade>");
    l.emplace_back("</body>");
    l.emplace_back("</PRE>");
    l.emplace_back("</html>");
    return joinCrLf(l);
}

} // namespace qk::exports
