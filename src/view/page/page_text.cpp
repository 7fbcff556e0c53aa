/*
 * Implements the shared page text helpers: case-insensitive GBK replacement, extraction of a
 * page's body by tag search, the fixed page head, and whole-file reading, atomic writing and
 * appending. replSubstr is built on replaceOnce, and bodyInner on bodyContentStart, so both body
 * searches follow the same "<body" rule.
 */
#include "view/page/page_text.h"

#include <fstream>

#include "shell/file_util.h"
#include "shell/gbk.h"

namespace qk::view {

namespace {

// Despite its name, this replaces every case-insensitive match in one left-to-right pass. Matches
// are found only in the input, so text inserted from `to` is not rescanned in the same pass. `hit`
// tells the caller whether any match was found. Example: replacing "ab" with "b" in "aab" gives
// "ab", and a second pass gives "b".
std::string replaceOnce(std::string_view text, std::string_view from, std::string_view to,
                        bool& hit) {
    std::string out;
    std::size_t pos = 0;
    hit = false;
    while (true) {
        std::size_t at = gbk::findNoCase(text, from, pos);
        if (at == std::string_view::npos) break;
        hit = true;
        out.append(text.substr(pos, at - pos));
        out.append(to);
        pos = at + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace

std::string replSubstr(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    bool hit = false;
    std::string out = replaceOnce(text, from, to, hit);
    // When `to` contains `from`, further passes would keep finding matches, so the single pass is
    // final.
    if (gbk::findNoCase(to, from) != std::string_view::npos) return out;
    // Up to four more passes, five in all. The loop stops early once a pass finds nothing or no
    // match is left in the output.
    for (int pass = 1; pass < 5 && hit; ++pass) {
        if (gbk::findNoCase(out, from) == std::string_view::npos) break;
        out = replaceOnce(out, from, to, hit);
    }
    return out;
}

std::string pageHead() {
    return "<html>\n"
           "<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n"
           "<meta name=\"GENERATOR\" content=\"Microsoft FrontPage 4.0\">\n"
           "<meta name=\"ProgId\" content=\"FrontPage.Editor.Document\">\n";
}

std::size_t bodyContentStart(std::string_view page) {
    std::size_t b = gbk::findNoCase(page, "<body");
    if (b == std::string_view::npos) return std::string_view::npos;
    // The ">" is searched from the tag start, so any attributes inside the "<body" tag are
    // skipped.
    std::size_t gt = gbk::find(page, ">", b);
    if (gt == std::string_view::npos) return std::string_view::npos;
    return gt + 1;
}

std::optional<std::string> bodyInner(std::string_view page) {
    std::size_t start = bodyContentStart(page);
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t end = gbk::findNoCase(page, "</body", start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(page.substr(start, end - start));
}

std::optional<std::string> readText(const std::filesystem::path& p) {
    std::string out;
    if (!fileutil::readFile(p, out)) return std::nullopt;
    return out;
}

Status writeText(const std::filesystem::path& p, std::string_view text) {
    return fileutil::writeFileAtomic(p, text);
}

// The page must already exist as a regular file. A missing page is reported as an error and is not
// created.
Status appendText(const std::filesystem::path& p, std::string_view text) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec))
        return Status::error("page not found: " + p.string());
    std::ofstream f(p, std::ios::binary | std::ios::app);
    if (!f) return Status::error("cannot open page for appending: " + p.string());
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!f) return Status::error("cannot append to page: " + p.string());
    return {};
}

} // namespace qk::view
