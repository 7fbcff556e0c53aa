/*
 * Converts between plain GBK text and HTML. txttohtml escapes text and opens a styled paragraph at
 * each line break, while htmltostr, htmltostr1 and deletehtmlmark strip markup in different ways.
 * The title helpers read or replace the title element, and the file forms read a page, apply the
 * text form and write it back.
 */
#include "view/page/html_text.h"

#include <cmath>
#include <cstdio>

#include "shell/gbk.h"
#include "view/entry_name.h"
#include "view/page/html_escape.h"
#include "view/page/page_text.h"

namespace qk::view {

namespace {

// Delphi FloatToStr-like: no trailing zeros, no exponent for ordinary values.
std::string realText(double v) {
    // %.15g drops trailing zeros and the decimal point, so 150.0 prints as "150".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" rather than "<".
std::string decodeEntities(std::string s) {
    s = gbk::replaceAll(s, "&nbsp;", " ");
    s = gbk::replaceAll(s, "&lt;", "<");
    s = gbk::replaceAll(s, "&gt;", ">");
    s = gbk::replaceAll(s, "&quot;", "\"");
    s = gbk::replaceAll(s, "&amp;", "&");
    return s;
}

} // namespace

// Line height is lineSpacing times 100 as a percentage, so 2 gives "200%"; zero or less gives
// 150%. The indent uses the magnitude of offset, so -24 and 24 both give 24.
std::string paragraphStyleTag(const ParagraphFormat& fmt) {
    std::string tag = "<p style=\"line-height: ";
    if (fmt.lineSpacing > 0)
        tag += realText(fmt.lineSpacing * 100) + "%;";
    else
        tag += "150%;";
    tag += "margin-top: " + std::to_string(fmt.spaceBefore) + "; ";
    tag += "margin-bottom: " + std::to_string(fmt.spaceAfter) + "; ";
    tag += "word-spacing: 3; ";
    tag += "text-indent: " + std::to_string(std::abs(fmt.offset)) + "; \">";
    return tag;
}

// The output always opens with the tag and closes with "</p>", so empty text still gives one empty
// paragraph. Spaces become &nbsp; so runs of blanks survive.
std::string txttohtml(std::string_view text, const ParagraphFormat& fmt) {
    const std::string tag = paragraphStyleTag(fmt);
    std::string out = tag;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case ' ':
            out += "&nbsp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // A CR not followed by LF is copied as it is.
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                out += "</p>" + tag;
            } else {
                out += c;
            }
            break;
        case '\n':
            out += "</p>" + tag;
            break;
        default:
            out += c;
        }
    }
    out += "</p>";
    return out;
}

// Collects the text after each '>' up to the next '<'. Without "</body>" the slice runs to the
// page's end, and without "<body" the result is empty.
std::string htmltostr(std::string_view page) {
    // Scanning starts at "<body" itself so that the tag's own ">" leads into the first text;
    // starting six bytes further would lose the text right after a plain "<body>".
    std::size_t b = gbk::findNoCase(page, "<body");
    if (b == std::string_view::npos) return {};
    std::size_t e = gbk::findNoCase(page, "</body>", b);
    std::string_view s =
        page.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t gt = gbk::find(s, ">", pos);
        if (gt == std::string_view::npos) break;
        // Text after the last '>' with no later '<' is kept.
        std::size_t lt = gbk::find(s, "<", gt + 1);
        if (lt == std::string_view::npos) {
            out.append(s.substr(gt + 1));
            break;
        }
        out.append(s.substr(gt + 1, lt - gt - 1));
        pos = lt;
    }
    return decodeEntities(std::move(out));
}

std::string htmltostrFile(const std::filesystem::path& page) {
    auto text = readText(page);
    return text ? htmltostr(*text) : std::string();
}

// Keeps all text outside tags, including text before the first tag, and leaves entities encoded.
std::string htmltostr1(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lt = gbk::find(text, "<", pos);
        if (lt == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, lt - pos));
        std::size_t gt = gbk::find(text, ">", lt + 1);
        pos = (gt == std::string_view::npos) ? lt + 1 : gt + 1;
    }
    return out;
}

// A match with no later '>' ends the scan and the rest is kept. Example: tag "<a" on "x<a
// href=1>y</a>" gives "xy</a>".
std::string deletehtmlmark(std::string_view text, std::string_view tag) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t at = gbk::findNoCase(text, tag, pos);
        if (at == std::string_view::npos) break;
        std::size_t gt = gbk::find(text, ">", at + tag.size());
        if (gt == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        pos = gt + 1;
    }
    out.append(text.substr(pos));
    return out;
}

// Writes the page back even when nothing was removed.
Status deletehtmlmark1(const std::filesystem::path& page, std::string_view tag) {
    auto text = readText(page);
    if (!text) return Status::error("cannot read page: " + page.string());
    return writeText(page, deletehtmlmark(*text, tag));
}

// Searches a lower-cased copy, so the title comes back lower-cased; a missing opening or closing
// tag gives empty text.
std::string gethtmltitle(std::string_view html) {
    std::string low = gbk::lower(html);
    std::size_t a = gbk::find(low, "<title>");
    if (a == std::string::npos) return {};
    a += 7;
    std::size_t b = gbk::find(low, "</title>", a);
    if (b == std::string::npos) return {};
    return zlmldata(low.substr(a, b - a));
}

// Replaces the text between the title tags. With an opening tag but no closing one, the page is
// returned unchanged. With no title, one is inserted just before "</head>", and without "</head>"
// nothing changes.
std::string sethtmltitleText(std::string_view page, std::string_view title) {
    const std::string safe = htmlEscape(title);
    std::size_t a = gbk::findNoCase(page, "<title>");
    std::size_t b = a == std::string_view::npos ? a : gbk::findNoCase(page, "</title>", a + 7);
    if (a != std::string_view::npos && b != std::string_view::npos) {
        std::string out(page.substr(0, a + 7));
        out += safe;
        out.append(page.substr(b));
        return out;
    }
    if (a != std::string_view::npos) return std::string(page);
    std::size_t h = gbk::findNoCase(page, "</head>");
    if (h == std::string_view::npos) return std::string(page);
    std::string out(page.substr(0, h));
    out += "<title>" + safe + "</title>\r\n";
    out.append(page.substr(h));
    return out;
}

// Skips the write when the text comes out identical.
Status sethtmltitle(const std::filesystem::path& page, std::string_view title) {
    auto text = readText(page);
    if (!text) return Status::error("cannot read page: " + page.string());
    std::string changed = sethtmltitleText(*text, title);
    if (changed == *text) return {};
    return writeText(page, changed);
}

// "a+b" becomes "a%2Bb"; spaces and other ASCII are copied.
std::string strtohexstr(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u > 127 || c == '+') {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Space is escaped too, so "a b" becomes "a%20b".
std::string percentEncodeValue(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

} // namespace qk::view
