/*
 * Inserts the author's snippet files into page text at fixed markers. sethtmldm does one
 * insertion, sethtmladdmText applies the three snippet files in turn, and sethtmladdm reads a page
 * file and rewrites it only when something changed.
 */
#include "view/page/page_snippets.h"

#include "shell/gbk.h"
#include "view/page/page_text.h"

namespace qk::view {

std::string sethtmldm(std::string_view page, std::string_view marker, std::string_view text,
                      std::string_view endMarker) {
    std::size_t at = gbk::findNoCase(page, marker);
    if (at == std::string_view::npos) return std::string(page);
    std::size_t insert = at;
    if (!endMarker.empty()) {
        // The end marker is searched with case, starting just after the marker.
        std::size_t e = gbk::find(page, endMarker, at + marker.size());
        if (e == std::string_view::npos) return std::string(page);
        // Insertion goes after the end marker, for example after the '>' that closes "<body ...".
        insert = e + endMarker.size();
    }
    std::string out(page.substr(0, insert));
    out += text;
    out.append(page.substr(insert));
    return out;
}

std::string sethtmladdmText(std::string_view page, const std::filesystem::path& folder) {
    std::string out(page);
    // Missing snippet files are skipped; each insertion works on the result of the one before.
    if (auto s1 = readText(folder / "htmlset1")) out = sethtmldm(out, "<body", *s1, ">");
    if (auto s2 = readText(folder / "htmlset2")) out = sethtmldm(out, "</body>", *s2);
    if (auto s3 = readText(folder / "htmlset3")) out = sethtmldm(out, "</head>", *s3);
    return out;
}

Status sethtmladdm(const std::filesystem::path& page, const std::filesystem::path& folder) {
    auto text = readText(page);
    if (!text) return Status::error("cannot read page: " + page.string());
    std::string out = sethtmladdmText(*text, folder);
    // An unchanged page is not rewritten.
    if (out == *text) return {};
    return writeText(page, out);
}

} // namespace qk::view
