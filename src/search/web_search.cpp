/*
 * Builds navigation addresses from GBK text. The portal search page address is derived from a
 * server base. The network search either uses the query itself as the address or percent-encodes
 * the query, book id and user id into the portal address. For the address bar, the text is either
 * searched through the portal or opened as an address.
 */
#include "search/web_search.h"

#include "shell/gbk.h"
#include "view/page/html_text.h"

namespace qk::search {

namespace {

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

std::string withScheme(std::string address) {
    if (!startsWith(gbk::lower(address), "http")) address = "http://" + address;
    return address;
}

} // namespace

std::string portalSearchAddress(std::string_view serverBase) {
    std::string base(serverBase);
    if (!base.empty() && base.back() != '/') base += '/';
    return base + std::string(kPortalSearchPage);
}

std::string websearchAddress(std::string_view queryGbk, std::string_view portalSearch,
                             std::string_view bookId, std::string_view userId) {
    const std::string lower = gbk::lower(queryGbk);
    if (lower.find("https:") != std::string::npos || lower.find("http:") != std::string::npos ||
        lower.find("www.") != std::string::npos)
        return withScheme(std::string(queryGbk));
    return withScheme(std::string(portalSearch) + "?linkcs=" + view::percentEncodeValue(queryGbk) +
                      "&bkid=" + view::percentEncodeValue(bookId) +
                      "&useid=" + view::percentEncodeValue(userId));
}

std::string addressBarTarget(std::string_view textGbk, std::string_view portalSearch) {
    const std::string text = gbk::trim(textGbk);
    // Any byte above 128, as in GBK text, makes the text a search even when it contains a dot.
    bool search = text.find('.') == std::string::npos;
    for (char c : text)
        if (static_cast<unsigned char>(c) > 128) search = true;
    std::string target =
        search ? std::string(portalSearch) + "?linkcs=" + view::percentEncodeValue(text) : text;
    if (!startsWith(target, "http://") && !startsWith(gbk::lower(target), "https://") &&
        !(target.size() > 1 && target[1] == ':'))
        target = "http://" + target;
    return target;
}

} // namespace qk::search
