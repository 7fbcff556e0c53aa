#include "export/chm/chm_links.h"

#include <algorithm>

#include "shell/gbk.h"
#include "view/gbk_literal.h"

namespace qk::exports {

namespace {

constexpr std::string_view kPrefix = "http://ml-";

std::string decodeBraces(std::string_view t) {
    std::string s(t);
    // Both cases of the percent codes are decoded, so "%7Babc%7d" becomes "{abc}".
    s = gbk::replaceAll(s, "%7b", "{");
    s = gbk::replaceAll(s, "%7B", "{");
    s = gbk::replaceAll(s, "%7d", "}");
    s = gbk::replaceAll(s, "%7D", "}");
    return s;
}

bool isOneOf(std::string_view word, std::initializer_list<const char*> utf8Words) {
    for (const char* w : utf8Words)
        if (word == view::G(w)) return true;
    return false;
}

std::string pageOf(const LinkTargets& t, std::size_t i) {
    return i < t.pages.size() ? t.pages[i] : std::string();
}

} // namespace

std::string linkAddress(std::string_view rawTarget, std::size_t index, const LinkTargets& t) {
    const std::string target = decodeBraces(rawTarget);
    const std::size_t open = target.find('{');
    const std::size_t close = target.find('}', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos) {
        // The id keeps its braces and both sides are compared upper-cased, so "{abc}" finds an
        // entry whose id is "{ABC}". An id with no matching entry returns the decoded target as it
        // was.
        const std::string id = gbk::upper(target.substr(open, close - open + 1));
        for (std::size_t i = 0; i < t.ids.size(); ++i)
            if (gbk::upper(t.ids[i]) == id) return pageOf(t, i);
        return target;
    }
    const std::string word = target.substr(0, target.find('/'));
    const std::string lower = gbk::lower(word);
    const std::size_t count = t.pages.size();
    if (isOneOf(word, {"上一页", "前一页"}) || lower == "--webbot-prev--")
        return index == 0 ? std::string() : pageOf(t, index - 1);
    if (isOneOf(word, {"后一页", "下一页"}) || lower == "--webbot-next--")
        return index + 1 >= count ? std::string() : pageOf(t, index + 1);
    if (isOneOf(word, {"首页", "目录", "封面"}))
        return !t.homePage.empty() ? t.homePage : pageOf(t, 0);
    if (isOneOf(word, {"返回顶部", "顶部"}) || lower == "top") return "#top";
    for (std::size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == word) return pageOf(t, i);
    return target;
}

LinkRewrite setlink(std::string_view page, std::size_t index, const LinkTargets& t) {
    LinkRewrite out;
    out.text = std::string(page);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t p = gbk::findNoCase(out.text, kPrefix, pos);
        if (p == std::string::npos) break;
        const std::size_t start = p + kPrefix.size();
        // The target ends at its closing quote, or at the tag's end when it is unquoted (a
        // quote further on belongs to another attribute).
        std::size_t end = std::min(out.text.find('"', start), out.text.find('>', start));
        if (end == std::string::npos) end = out.text.size();
        const std::string address =
            linkAddress(std::string_view(out.text).substr(start, end - start), index, t);
        out.text.replace(p, end - p, address);
        // Scanning resumes after the inserted address, so the address itself is never searched
        // again.
        pos = p + address.size();
        ++out.links;
    }
    return out;
}

} // namespace qk::exports
