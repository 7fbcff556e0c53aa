/*
 * Builds the GBK texts of a two-frame catalog site: the nested menu array, the frame page and the
 * tree page that draws that array, plus the folder for each entry's page. The output of
 * menuArrayText is meant for menuPageText's menuArray. PagePlacement keeps a stack of folders
 * across calls, so place must be called once per entry, in catalog order.
 */
#include "export/site/site_pages.h"

#include "view/page/html_escape.h"

namespace qk::exports {

// Each item opens "[null,'name','address',null" and leaves it open, so a deeper next item nests
// inside it. Arrays close only when a later item returns to the same or a higher level, or at the
// end.
std::string menuArrayText(const std::vector<MenuItem>& items) {
    std::string s = "var menu =[\r\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& it = items[i];
        if (i > 0) {
            const int prev = items[i - 1].level;
            // Going from level prev back to level closes prev - level + 1 arrays. Levels 0,1,0
            // close two at the third item ("]," then "]"), while two siblings close one.
            if (it.level <= prev) {
                for (int l = it.level; l <= prev; ++l) {
                    s += "]";
                    if (l == it.level && it.level < prev) s += ",";
                    if (l < prev) s += "\r\n";
                }
            }
            s += ",\r\n";
        }
        s += "[null,'" + it.nameGbk + "','" + it.address + "',null";
    }
    // Every array still open is closed here, one per level from 0 to the last item's level, so a
    // last item at level 2 closes three.
    if (!items.empty()) {
        const int last = items.back().level;
        for (int l = 0; l <= last; ++l) {
            s += "]";
            if (l < last) s += "\r\n";
        }
        s += last == 0 ? "," : ",\r\n";
    }
    s += "];";
    return s;
}

std::string frameIndexText(std::string_view title, std::string_view firstPage) {
    const std::string t = view::htmlEscape(title);
    std::string s = "<HTML><HEAD><TITLE>" + t + "</TITLE>";
    s += "\r\n<META http-equiv=Content-Type content=\"text/html; charset=GB2312\">";
    s += "\r\n<META content=\"" + t + "\" name=description>";
    s += "\r\n</HEAD>";
    s += "\r\n<FRAMESET rows=* cols=25%,*>";
    s += "\r\n<FRAME name=list src=\"menu.htm\" FRAMEBORDER=1 SCROLLING=auto>";
    s += "\r\n<FRAME name=content src=\"" + std::string(firstPage) + "\" FRAMEBORDER=1>";
    s += "\r\n</FRAMESET></HTML>";
    return s;
}

std::string menuPageText(std::string_view title, std::string_view menuArray) {
    std::string s =
        "<HTML>\r\n<HEAD>\r\n<BASE TARGET=content>\r\n<LINK REL=stylesheet HREF=theme.css "
        "TYPE=text/css>\r\n<META http-equiv=Content-Type content=\"text/html; "
        "charset=GB2312\">\r\n<SCRIPT LANGUAGE=\"JavaScript\" SRC=\"QKSOFT.js\"></SCRIPT>\r\n"
        "<script language=\"JavaScript\" src=\"QKDXTree.js\"></script>\r\n<script "
        "language=\"JavaScript\">\r\n<!--";
    s += "\r\n";
    s += menuArray;
    s += "\r\n";
    s += "-->\r\n</script>\r\n</HEAD>\r\n<BODY>\r\n<DIV ID=Menu CLASS=Menu onMouseDown=\"return "
         "false\" onSelectStart=\"return false\"></DIV>\r\n<HR>\r\n</BODY>\r\n<SCRIPT "
         "LANGUAGE=\"JavaScript\">\r\n<!--\r\ndrawTree (\"Menu\", '<IMG SRC=home.gif "
         "border=\"0\">";
    // The title sits in a quoted script string: no quote, backslash or markup may end it.
    for (char c : view::htmlEscape(title))
        if (c != '\\' && c != '\r' && c != '\n') s += c;
    s += "',menu, theme);";
    s += "\r\n-->\r\n</SCRIPT>\r\n</HTML>";
    return s;
}

PagePlacement::PagePlacement(std::string root) {
    folders_.push_back(std::move(root));
}

// folders_[n] is the folder of level n, with the root at index 0, so the result is
// folders_[level]. With root R, levels 0, 1 A, 1 B, 0, 1 C give R, R/A, R/A, R, R/C. B shares A's
// folder because B is not deeper than the entry before it.
const std::string& PagePlacement::place(int level, std::string_view folderName) {
    if (level < 0) level = 0;
    if (previousLevel_ >= 0 && level > previousLevel_) {
        // A child run begins: its folder inside the parent's.
        while (static_cast<int>(folders_.size()) > level)
            folders_.pop_back();
        // A jump of several levels pushes one folder per level, all with this entry's name: going
        // from 0 straight to 2 with name X gives R/X/X.
        while (static_cast<int>(folders_.size()) < level + 1)
            folders_.push_back(folders_.back() + "/" + std::string(folderName));
    } else {
        while (static_cast<int>(folders_.size()) > level + 1)
            folders_.pop_back();
        // A first entry deeper than the top (a catalog walked from inside) opens its folders.
        while (static_cast<int>(folders_.size()) < level + 1)
            folders_.push_back(folders_.back() + "/" + std::string(folderName));
    }
    previousLevel_ = level;
    return folders_.back();
}

} // namespace qk::exports
