/*
 * Turns loose HTML pages into well-formed XHTML body content and wraps it in a full document.
 * cleanPage scans the page for text, comments, declarations and tags. It drops script-like
 * elements with their content, collects style text through cleanCss and the title, and feeds every
 * other tag and text run to a Builder. The Builder keeps a stack of open elements, adds list
 * items, rows and cells where content needs them, and closes what the source left open. It writes
 * only escaped text and a fixed set of elements and attributes. pageTextAsUtf8 brings page bytes
 * to UTF-8, and xhtmlDocument wraps title, style text and body in a document that declares UTF-8.
 */
#include "export/epub/xhtml_page.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "shell/gbk.h"
#include "shell/text_encoding.h"
#include "view/rtf/rtf_codepage.h"

namespace qk::exports {

namespace {

// Only ASCII letters change; the cast to unsigned char keeps bytes above 0x7F a valid tolower
// argument.
std::string lowerAscii(std::string_view s) {
    std::string o(s);
    for (char& c : o)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

// HTML white space; unlike std::isspace, it leaves out the vertical tab.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return isSpace(c); });
}

// Characters XML 1.0 allows. A reference to anything else, such as U+0000 or a surrogate, stays
// undecoded.
bool xmlChar(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Names match exactly and case matters, so "AMP" is not found. Returns 0 for an unknown name.
std::uint32_t namedEntity(std::string_view name) {
    struct E {
        const char* name;
        std::uint32_t cp;
    };
    static constexpr E kEntities[] = {
        {"nbsp", 160},    {"amp", 38},     {"lt", 60},       {"gt", 62},      {"quot", 34},
        {"apos", 39},     {"copy", 169},   {"reg", 174},     {"trade", 8482}, {"middot", 183},
        {"hellip", 8230}, {"mdash", 8212}, {"ndash", 8211},  {"lsquo", 8216}, {"rsquo", 8217},
        {"ldquo", 8220},  {"rdquo", 8221}, {"bull", 8226},   {"times", 215},  {"divide", 247},
        {"deg", 176},     {"plusmn", 177}, {"sect", 167},    {"para", 182},   {"laquo", 171},
        {"raquo", 187},   {"yen", 165},    {"euro", 8364},   {"pound", 163},  {"cent", 162},
        {"ensp", 8194},   {"emsp", 8195},  {"thinsp", 8201}, {"larr", 8592},  {"rarr", 8594},
        {"uarr", 8593},   {"darr", 8595},  {"hearts", 9829}, {"shy", 173},    {"iexcl", 161},
    };
    for (const E& e : kEntities)
        if (name == e.name) return e.cp;
    return 0;
}

// Decodes character references, then escapes for XML: the output is safe as content or as a
// quoted attribute value whatever the input held.
std::string normaliseText(std::string_view in) {
    std::string decoded;
    decoded.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            decoded += in[i];
            continue;
        }
        // A reference must end at a ';' within 12 characters; otherwise the '&' is kept as text.
        // Decoding runs once: "&amp;lt;" gives "&lt;", which xmlEscape then writes as "&amp;lt;".
        std::size_t semi = in.find(';', i);
        if (semi == std::string_view::npos || semi - i > 12) {
            decoded += '&';
            continue;
        }
        std::string_view ref = in.substr(i + 1, semi - i - 1);
        std::uint32_t cp = 0;
        if (!ref.empty() && ref[0] == '#') {
            bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
            std::string digits(ref.substr(hex ? 2 : 1));
            // At most 8 digits keeps the value within what stoul returns, e.g. "&#x4E2D;" gives
            // 0x4E2D.
            if (!digits.empty() && digits.size() <= 8 &&
                std::all_of(digits.begin(), digits.end(), [hex](char c) {
                    return hex ? std::isxdigit(static_cast<unsigned char>(c))
                               : std::isdigit(static_cast<unsigned char>(c));
                }))
                cp = static_cast<std::uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
        } else {
            cp = namedEntity(ref);
        }
        // A result of 0 (unknown name, bad digits, "&#0;") or a character XML forbids leaves the
        // '&' as text. The scan then goes on from the next character.
        if (cp == 0 || !xmlChar(cp)) {
            decoded += '&';
            continue;
        }
        // i moves to the ';', and the loop's ++i steps past it.
        rtf::appendUtf8(decoded, static_cast<char32_t>(cp));
        i = semi;
    }
    // Escaping comes after decoding, so a '<', '&' or '"' made by a reference is escaped again.
    return xmlEscape(decoded);
}

struct Attr {
    std::string name, value; // name lower-cased, value as written
};

// One start or end tag as parseTag read it.
struct Tag {
    std::string name; // lower-cased
    std::vector<Attr> attrs;
    bool end = false;
    bool selfClosing = false;
    // The first attribute with that name wins; n must be lower-case to match.
    const std::string* attr(std::string_view n) const {
        for (const Attr& a : attrs)
            if (a.name == n) return &a.value;
        return nullptr;
    }
};

bool nameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '_' || c == '-';
}

// Parses a tag starting at in[pos] == '<'; returns the position after it.
std::size_t parseTag(std::string_view in, std::size_t pos, Tag& t) {
    std::size_t i = pos + 1;
    if (i < in.size() && in[i] == '/') {
        t.end = true;
        ++i;
    }
    std::size_t n = i;
    while (n < in.size() && nameChar(in[n]))
        ++n;
    t.name = lowerAscii(in.substr(i, n - i));
    i = n;
    // Attributes are read up to '>' or the end of input. A '/' anywhere among them marks the tag
    // self-closing.
    while (i < in.size() && in[i] != '>') {
        if (isSpace(in[i])) {
            ++i;
            continue;
        }
        if (in[i] == '/') {
            t.selfClosing = true;
            ++i;
            continue;
        }
        std::size_t a = i;
        while (i < in.size() && !isSpace(in[i]) && in[i] != '=' && in[i] != '>' && in[i] != '/')
            ++i;
        Attr at;
        at.name = lowerAscii(in.substr(a, i - a));
        // A stray character with no name before it, such as a lone '=', is skipped.
        if (at.name.empty()) {
            ++i;
            continue;
        }
        while (i < in.size() && isSpace(in[i]))
            ++i;
        // An attribute without '=' keeps an empty value.
        if (i < in.size() && in[i] == '=') {
            ++i;
            while (i < in.size() && isSpace(in[i]))
                ++i;
            if (i < in.size() && (in[i] == '"' || in[i] == '\'')) {
                const char q = in[i++];
                // An unclosed quote takes the rest of the input. i then lies past the end, the
                // loop stops and the return value is clamped to in.size().
                std::size_t e = in.find(q, i);
                if (e == std::string_view::npos) e = in.size();
                at.value = std::string(in.substr(i, e - i));
                i = e + 1;
            } else {
                // An unquoted value ends at white space or '>'.
                std::size_t e = i;
                while (e < in.size() && !isSpace(in[e]) && in[e] != '>')
                    ++e;
                at.value = std::string(in.substr(i, e - i));
                i = e;
            }
        }
        t.attrs.push_back(std::move(at));
    }
    // Position after the '>', or the end of input if no '>' closed the tag.
    return std::min(in.size(), i + 1);
}

// Elements by what they may hold.
const std::set<std::string> kPhrasing = {"span", "a",   "b",   "i",     "u",    "s",   "strong",
                                         "em",   "sub", "sup", "small", "code", "q",   "cite",
                                         "abbr", "kbd", "var", "samp",  "del",  "ins", "mark"};
// Blocks that may hold only phrasing content, so closePhrasing closes them along with inline
// elements.
const std::set<std::string> kPhrasingBlocks = {"p",  "h1", "h2",  "h3", "h4",
                                               "h5", "h6", "pre", "dt"};
// Blocks that may hold other blocks.
const std::set<std::string> kFlowBlocks = {"div",   "blockquote", "ul",      "ol",    "dl",
                                           "table", "hr",         "address", "figure"};
const std::set<std::string> kRenamed = {"font", "big", "tt", "strike", "center", "nobr"};
// Removed together with everything up to their end tag. head is listed, but cleanPage lets it
// through, so what it holds is still read.
const std::set<std::string> kDropWithContent = {
    "script",   "style",  "title", "noscript", "iframe", "frameset", "frame",
    "noframes", "object", "embed", "applet",   "select", "textarea", "button",
    "head",     "xml",    "map",   "canvas",   "audio",  "video",    "xmp"};

// Writes XHTML from start tags, end tags and text given in source order, then finish once. stack_
// holds every element written to out_ and not yet closed. out_ followed by end tags for stack_ is
// therefore always balanced.
class Builder {
public:
    explicit Builder(const XhtmlLinks& links) : links_(links) {}

    void text(std::string_view raw) {
        if (raw.empty()) return;
        if (blank(raw)) {
            // Spaces between table rows or list items are no content.
            const std::string& top = current();
            if (top == "ul" || top == "ol" || top == "dl" || top == "table" || top == "tbody" ||
                top == "thead" || top == "tfoot" || top == "tr")
                return;
            out_ += normaliseText(raw);
            return;
        }
        // Text inside a list or table first gets an item or a cell to sit in.
        makeRoomForPhrasing();
        out_ += normaliseText(raw);
    }

    void start(const Tag& t) {
        std::string name = t.name;
        // br, img and hr are written as empty elements and never pushed, so an end tag for them
        // closes nothing.
        if (name == "br") {
            makeRoomForPhrasing();
            out_ += "<br/>";
            return;
        }
        if (name == "img") {
            image(t);
            return;
        }
        if (name == "hr") {
            // An hr may not sit in a paragraph or inline element, so those are closed first.
            closePhrasing();
            makeRoomForFlow();
            out_ += "<hr/>";
            return;
        }
        if (name == "center") {
            openBlock("div", " style=\"text-align:center\"");
            return;
        }
        // font, big, tt and nobr become span, and only font's colour survives as a style. strike
        // becomes s. end renames their end tags to match.
        if (name == "font" || name == "big" || name == "tt" || name == "nobr" || name == "strike") {
            openPhrasing(name == "strike" ? "s" : "span", fontStyle(t));
            return;
        }
        // Other blocks keep their name and turn align into text-align. Lists and tables are left
        // to the next branch and get no style.
        if (kPhrasingBlocks.count(name) || (kFlowBlocks.count(name) && name != "table" &&
                                            name != "ul" && name != "ol" && name != "dl")) {
            openBlock(name, alignStyle(t));
            return;
        }
        if (name == "ul" || name == "ol" || name == "dl" || name == "table") {
            openBlock(name, "");
            return;
        }
        if (name == "li") {
            // Closes whatever is open inside the nearest list, e.g. the previous li and its
            // paragraph. With no list reachable, a ul is opened where the li stands.
            closeUpTo({"ul", "ol"}, true);
            if (current() != "ul" && current() != "ol") openBlock("ul", "");
            push("li", "");
            return;
        }
        if (name == "dt" || name == "dd") {
            closeUpTo({"dl"}, true);
            if (current() != "dl") {
                // Outside a definition list, dt becomes a p and dd a div, so their text keeps a
                // block of its own.
                openBlock(name == "dt" ? "p" : "div", "");
                return;
            }
            push(name, "");
            return;
        }
        if (name == "tr") {
            const std::string at = nearestTablePart();
            // A tr outside any table is dropped, and its cells then fall to the div case below.
            // Inside a cell or row, the open row is closed, cell and all; otherwise the stack
            // closes back to the table or its section.
            if (at.empty()) return;
            if (at == "td" || at == "th" || at == "tr")
                closeElement("tr");
            else
                closeUpTo({"table", "tbody", "thead", "tfoot"}, true);
            push("tr", "");
            return;
        }
        if (name == "td" || name == "th") {
            const std::string at = nearestTablePart();
            // Cells outside tables become divs. Inside one, "<table><td>a<td>b" gives
            // "<table><tr><td>a</td><td>b</td></tr></table>": the first td gets a tr pushed, and
            // the second closes the first.
            if (at.empty()) {
                openBlock("div", "");
                return;
            }
            if (at == "td" || at == "th")
                closeElement(at);
            else if (at == "tr")
                closeUpTo({"tr"}, true);
            else
                closeUpTo({"table", "tbody", "thead", "tfoot"}, true);
            if (current() != "tr") push("tr", "");
            push(name, spanAttrs(t) + alignStyle(t));
            return;
        }
        if (name == "tbody" || name == "thead" || name == "tfoot") {
            // Ignored outside tables. Inside one, it closes back to the table, so a second tbody
            // closes the first.
            if (nearestTablePart().empty()) return;
            closeUpTo({"table"}, true);
            push(name, "");
            return;
        }
        if (name == "a") {
            // An a still open outside the current cell is closed first, because links may not
            // nest. A rejected href leaves a plain a.
            closeElement("a");
            std::string href;
            if (const std::string* h = t.attr("href")) href = linkHref(*h);
            openPhrasing("a", href.empty() ? "" : " href=\"" + xmlEscape(href) + "\"");
            return;
        }
        if (kPhrasing.count(name)) {
            openPhrasing(name, "");
            return;
        }
        // Anything else (body, html, namespaced Word tags, forms, labels): its content stays.
    }

    // Maps renamed elements to the name start wrote, then closes it. An end tag with no matching
    // open element changes nothing.
    void end(const std::string& name) {
        std::string n = name;
        if (n == "center") n = "div";
        if (n == "font" || n == "big" || n == "tt" || n == "nobr") n = "span";
        if (n == "strike") n = "s";
        closeElement(n);
    }

    // Closes everything still open. out_ is moved out, so finish runs once.
    std::string finish() {
        while (!stack_.empty())
            pop();
        return std::move(out_);
    }

private:
    struct Open {
        std::string name;
    };

    const std::string& current() const {
        // With nothing open, the context is body.
        static const std::string body = "body";
        return stack_.empty() ? body : stack_.back().name;
    }
    // The innermost open table part (cell, row, body or table); empty outside tables.
    std::string nearestTablePart() const {
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            if (it->name == "td" || it->name == "th" || it->name == "tr" || it->name == "table" ||
                it->name == "tbody" || it->name == "thead" || it->name == "tfoot")
                return it->name;
        return {};
    }
    // attrs must already be escaped and begin with a space.
    void push(const std::string& name, const std::string& attrs) {
        out_ += "<" + name + attrs + ">";
        stack_.push_back({name});
    }
    void pop() {
        out_ += "</" + stack_.back().name + ">";
        stack_.pop_back();
    }
    // Closes elements down to (not including) the nearest one named in `stops`, not passing a
    // table cell or list item unless asked for.
    void closeUpTo(std::initializer_list<const char*> stops, bool passContainers) {
        auto isStop = [&](const std::string& n) {
            for (const char* s : stops)
                if (n == s) return true;
            return false;
        };
        std::size_t k = stack_.size();
        // Walks down from the top; k ends one past the stop, so the stop itself stays open.
        while (k > 0 && !isStop(stack_[k - 1].name)) {
            const std::string& n = stack_[k - 1].name;
            if (!passContainers && (n == "td" || n == "th" || n == "li")) return;
            // A cell is passed only when a table part is among the stops, which keeps list and
            // paragraph fixes inside their cell.
            if ((n == "td" || n == "th") &&
                std::none_of(stops.begin(), stops.end(), [](const char* s) {
                    return std::string_view(s) == "tr" || std::string_view(s) == "table" ||
                           std::string_view(s) == "tbody" || std::string_view(s) == "thead" ||
                           std::string_view(s) == "tfoot";
                }))
                return;
            --k;
        }
        if (k == 0) return; // no such element open: nothing closes
        while (stack_.size() > k)
            pop();
    }
    // Closes the nearest open n and everything above it. With stack div, p, b, "</p>" pops b, then
    // p. Nothing changes if no n is open or a cell is in the way.
    void closeElement(const std::string& n) {
        for (std::size_t k = stack_.size(); k > 0; --k) {
            const std::string& s = stack_[k - 1].name;
            if (s == n) {
                while (stack_.size() >= k)
                    pop();
                return;
            }
            // Only the table's own end tags reach out of a table cell.
            if ((s == "td" || s == "th") && n != "tr" && n != "table" && n != "tbody" &&
                n != "thead" && n != "tfoot")
                return;
        }
    }
    bool phrasingOnly(const std::string& n) const {
        return kPhrasing.count(n) || kPhrasingBlocks.count(n);
    }
    // Closes inline elements and paragraph-like blocks from the top, stopping at the first flow
    // container such as a div or li.
    void closePhrasing() {
        while (!stack_.empty() && phrasingOnly(stack_.back().name))
            pop();
    }
    // Flow content may go here: lists get an item, tables a row and a cell.
    void makeRoomForFlow() {
        const std::string& top = current();
        if (top == "ul" || top == "ol") {
            push("li", "");
        } else if (top == "dl") {
            push("dd", "");
        } else if (top == "table" || top == "tbody" || top == "thead" || top == "tfoot") {
            push("tr", "");
            push("td", "");
        } else if (top == "tr") {
            push("td", "");
        }
    }
    // Phrasing content needs the same containers as flow content.
    void makeRoomForPhrasing() { makeRoomForFlow(); }
    void openBlock(const std::string& name, const std::string& attrs) {
        closePhrasing();
        makeRoomForFlow();
        push(name, attrs);
    }
    // Inline elements may go inside paragraphs, so nothing is closed; a container is only added
    // where one is needed.
    void openPhrasing(const std::string& name, const std::string& attrs) {
        makeRoomForPhrasing();
        push(name, attrs);
    }

    // Kept only when links_.picture maps src to a non-empty href. alt is decoded and escaped like
    // text, and width and height stay only as 1 to 5 digits.
    void image(const Tag& t) {
        const std::string* src = t.attr("src");
        if (!src || !links_.picture) return;
        const std::string href = links_.picture(*src);
        if (href.empty()) return;
        makeRoomForPhrasing();
        std::string alt = t.attr("alt") ? normaliseText(*t.attr("alt")) : std::string();
        std::string a = "<img src=\"" + xmlEscape(href) + "\" alt=\"" + alt + "\"";
        for (const char* dim : {"width", "height"})
            if (const std::string* v = t.attr(dim))
                if (!v->empty() && v->size() < 6 &&
                    std::all_of(v->begin(), v->end(), [](char c) { return c >= '0' && c <= '9'; }))
                    a += std::string(" ") + dim + "=\"" + *v + "\"";
        out_ += a + "/>";
    }

    // Leading white space is dropped. Web and mail links are kept as written; any other scheme,
    // relative path or fragment gives an empty href.
    std::string linkHref(const std::string& raw) {
        std::string h = raw;
        while (!h.empty() && isSpace(h.front()))
            h.erase(h.begin());
        const std::string lower = lowerAscii(h);
        // The prefix is matched ignoring case and cut as its 10 characters from h, so the rest
        // keeps its case.
        if (lower.rfind("http://ml-", 0) == 0) {
            if (!links_.internal) return {};
            return links_.internal(h.substr(10));
        }
        if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
            lower.rfind("mailto:", 0) == 0) {
            // Only what a URL may hold; anything else makes the link go.
            if (std::any_of(h.begin(), h.end(), [](char c) {
                    return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' ||
                           c == '>' || c == '\\';
                }))
                return {};
            return h;
        }
        return {};
    }

    // Letters, digits and '#' only, e.g. "red" or "#ff0000". Anything else, a space included,
    // gives an empty value and no style.
    static std::string safeCssValue(const std::string& v) {
        for (char c : v)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '#')) return {};
        return v;
    }
    static std::string alignStyle(const Tag& t) {
        const std::string* a = t.attr("align");
        if (!a) return {};
        const std::string v = lowerAscii(*a);
        if (v == "center" || v == "left" || v == "right" || v == "justify")
            return " style=\"text-align:" + v + "\"";
        return {};
    }
    static std::string fontStyle(const Tag& t) {
        const std::string* c = t.attr("color");
        if (!c) return {};
        const std::string v = safeCssValue(*c);
        return v.empty() ? std::string() : " style=\"color:" + v + "\"";
    }
    // Each value must be 1 to 3 digits and not exactly "0".
    static std::string spanAttrs(const Tag& t) {
        std::string s;
        for (const char* a : {"colspan", "rowspan"})
            if (const std::string* v = t.attr(a))
                if (!v->empty() && v->size() < 4 &&
                    std::all_of(v->begin(), v->end(),
                                [](char c) { return c >= '0' && c <= '9'; }) &&
                    *v != "0")
                    s += std::string(" ") + a + "=\"" + *v + "\"";
        return s;
    }

    // A reference: the XhtmlLinks must outlive the Builder.
    const XhtmlLinks& links_;
    std::vector<Open> stack_;
    std::string out_;
};

// Style sheet text kept to what an e-reader needs: no @font-face or @import, no url().
std::string cleanCss(std::string_view css) {
    std::string out;
    std::size_t i = 0;
    while (i < css.size()) {
        // HTML comment markers are removed, but the rules between them are kept.
        if (css.compare(i, 4, "<!--") == 0) {
            i += 4;
            continue;
        }
        if (css.compare(i, 3, "-->") == 0) {
            i += 3;
            continue;
        }
        if (css.compare(i, 2, "/*") == 0) {
            std::size_t e = css.find("*/", i + 2);
            // An unclosed comment runs to the end.
            i = e == std::string_view::npos ? css.size() : e + 2;
            continue;
        }
        if (css[i] == '@') {
            // At-rules other than @media and @page are dropped with their block or statement.
            std::string word = lowerAscii(css.substr(i, 7));
            // Compared on the first 7 characters. @media and @page are kept, and their inner rules
            // go through this same loop.
            if (word.rfind("@media", 0) != 0 && word.rfind("@page", 0) != 0) {
                // A block at-rule is skipped by brace depth to its matching '}', or to the end if
                // unbalanced. A statement such as "@import x;" is skipped to its ';'.
                std::size_t semi = css.find(';', i), brace = css.find('{', i);
                if (brace != std::string_view::npos &&
                    (semi == std::string_view::npos || brace < semi)) {
                    int depth = 0;
                    std::size_t j = brace;
                    for (; j < css.size(); ++j) {
                        if (css[j] == '{') ++depth;
                        if (css[j] == '}' && --depth == 0) break;
                    }
                    i = j + 1;
                } else {
                    i = semi == std::string_view::npos ? css.size() : semi + 1;
                }
                continue;
            }
        }
        out += css[i++];
    }
    // Declarations that load something are dropped.
    std::string kept;
    // Splits on ';', '{' and '}' and drops each piece holding "url(" or "expression(", in any
    // case. "a{background:url(x);color:red}" keeps "a{color:red}".
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find_first_of(";{}", start);
        if (end == std::string::npos) end = out.size();
        std::string piece = out.substr(start, end - start);
        if (lowerAscii(piece).find("url(") == std::string::npos &&
            lowerAscii(piece).find("expression(") == std::string::npos)
            kept += piece;
        if (end < out.size()) {
            // A dropped last declaration must not leave its ";" behind a "{".
            if (!(out[end] == ';' && lowerAscii(piece).find("url(") != std::string::npos))
                kept += out[end];
        }
        start = end + 1;
    }
    return kept;
}

} // namespace

// Escapes '&', '<', '>' and '"' but not the apostrophe, so attribute values must use double
// quotes. Drops C0 controls other than tab, newline and carriage return, and the UTF-8 forms of
// U+FFFE and U+FFFF. All other bytes pass unchanged.
std::string xmlEscape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        switch (c) {
        case '&':
            out += "&amp;";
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
        default:
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
            if (c == 0xEF && i + 2 < in.size() && static_cast<unsigned char>(in[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(in[i + 2]) == 0xBE ||
                 static_cast<unsigned char>(in[i + 2]) == 0xBF)) {
                i += 2; // U+FFFE, U+FFFF
                break;
            }
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string pageTextAsUtf8(std::string_view page) {
    std::string_view body = page;
    // With a byte-order mark, the rest is taken as UTF-8 and the mark is stripped.
    if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF") return std::string(body.substr(3));
    const std::string head = lowerAscii(page.substr(0, std::min<std::size_t>(page.size(), 2048)));
    // A utf-8 charset declared in the first 2048 bytes, or text looksLikeUtf8 accepts, keeps the
    // bytes; anything else goes through gbk::toUtf8.
    const bool declaredUtf8 = head.find("charset=utf-8") != std::string::npos ||
                              head.find("charset=\"utf-8") != std::string::npos;
    if (declaredUtf8 || textenc::looksLikeUtf8(page)) return std::string(page);
    return gbk::toUtf8(page);
}

XhtmlContent cleanPage(std::string_view in, const XhtmlLinks& links) {
    XhtmlContent c;
    Builder b(links);
    std::size_t i = 0;
    while (i < in.size()) {
        const std::size_t lt = in.find('<', i);
        if (lt == std::string_view::npos) {
            b.text(in.substr(i));
            break;
        }
        // Text before each '<' goes to the builder raw; Builder decodes and escapes it.
        b.text(in.substr(i, lt - i));
        // Comments are skipped to "-->", or to the end if unclosed.
        if (in.compare(lt, 4, "<!--") == 0) {
            std::size_t e = in.find("-->", lt + 4);
            i = e == std::string_view::npos ? in.size() : e + 3;
            continue;
        }
        const char next = lt + 1 < in.size() ? in[lt + 1] : '\0';
        // Declarations such as a doctype, and processing instructions, are skipped to the next
        // '>'.
        if (next == '!' || next == '?') {
            std::size_t e = in.find('>', lt);
            i = e == std::string_view::npos ? in.size() : e + 1;
            continue;
        }
        // A '<' not followed by a letter, or by '/' and a letter, is text: "a < b" becomes "a &lt;
        // b".
        if (!(std::isalpha(static_cast<unsigned char>(next)) ||
              (next == '/' && lt + 2 < in.size() &&
               std::isalpha(static_cast<unsigned char>(in[lt + 2]))))) {
            b.text("<");
            i = lt + 1;
            continue;
        }
        Tag t;
        i = parseTag(in, lt, t);
        if (t.end) {
            b.end(t.name);
            continue;
        }
        // The end tag is found by a case-insensitive search for "</name". Style content becomes
        // CSS and title content becomes the title.
        if (kDropWithContent.count(t.name) && t.name != "head") {
            const std::string close = "</" + t.name;
            std::size_t e = std::string::npos;
            if (!t.selfClosing) {
                const std::string rest = lowerAscii(in.substr(i));
                const std::size_t at = rest.find(close);
                e = at == std::string::npos ? std::string::npos : i + at;
            }
            std::string_view inner =
                e == std::string::npos ? std::string_view() : in.substr(i, e - i);
            if (t.name == "style") c.css += cleanCss(inner) + "\n";
            if (t.name == "title") c.title = std::string(inner);
            if (e != std::string::npos) {
                std::size_t gt = in.find('>', e);
                i = gt == std::string_view::npos ? in.size() : gt + 1;
            } else if (!t.selfClosing && (t.name == "script" || t.name == "style")) {
                i = in.size(); // an unclosed script runs to the end
            }
            continue;
        }
        // Linked style sheets are fetched through links.stylesheet and cleaned like inline ones;
        // every link tag is dropped from the body.
        if (t.name == "link") {
            const std::string* rel = t.attr("rel");
            const std::string* href = t.attr("href");
            if (rel && href && lowerAscii(*rel) == "stylesheet" && links.stylesheet)
                if (auto sheet = links.stylesheet(*href)) c.css += cleanCss(*sheet) + "\n";
            continue;
        }
        if (t.name == "meta" || t.name == "base") continue;
        b.start(t);
        // A self-closed tag such as "<p/>" is opened and closed at once, so it leaves nothing
        // open. br, img and hr have already written their empty form.
        if (t.selfClosing && t.name != "br" && t.name != "img" && t.name != "hr") b.end(t.name);
    }
    c.body = b.finish();
    // The title is decoded and escaped only here. c.css stays unescaped, and xhtmlDocument escapes
    // it.
    c.title = normaliseText(c.title);
    return c;
}

// title and body are inserted as given, so they must already be escaped, as cleanPage's are. css
// is escaped here and left out when blank. The language is fixed to zh-CN.
std::string xhtmlDocument(std::string_view title, std::string_view css, std::string_view body) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                    "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                    "xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"zh-CN\" "
                    "lang=\"zh-CN\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>";
    s += title;
    s += "</title>\n";
    if (!css.empty() && !blank(css)) {
        s += "<style>";
        s += xmlEscape(css);
        s += "</style>\n";
    }
    s += "</head>\n<body>\n";
    s += body;
    s += "\n</body>\n</html>\n";
    return s;
}

} // namespace qk::exports
