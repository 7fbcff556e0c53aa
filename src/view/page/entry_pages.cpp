/*
 * Builds page files from entries. textToPage wraps text via txttohtml into a SimplePage written by
 * createhtml. getwzfile fetches an entry's file and may turn rich text into a plain-text page,
 * returning a GBK path or "no file". savelinkdata1 writes a web entry's redirect page.
 */
#include "view/page/entry_pages.h"

#include "view/content_kind.h"

#include <system_error>

#include "shell/file_util.h"
#include "shell/safe_path.h"
#include "view/page/page_builders.h"
#include "view/page/page_text.h"
#include "view/rtf/plain_text.h"
#include "view/rtf/rtf_reader.h"

namespace qk::view {

namespace fs = std::filesystem;

Status textToPage(std::string_view text, const fs::path& page, const ParagraphFormat& format,
                  std::string_view title, std::string_view fallbackTitle) {
    SimplePage p;
    p.title = std::string(title);
    p.fallbackTitle = std::string(fallbackTitle);
    p.body = txttohtml(text, format);
    return createhtml(page, p);
}

std::optional<std::string> rtfFileToPlainText(const fs::path& rtf) {
    auto bytes = readText(rtf);
    if (!bytes) return std::nullopt;
    rtf::Document doc;
    if (!rtf::readRtf(*bytes, doc)) return std::nullopt;
    return rtf::documentToPlainText(doc);
}

// Returns "no file" when the data length is zero, the fetch is unset or fails, or no regular file
// exists afterwards. Other kinds, and rich text without convertRichText, return the fetched file
// itself. Otherwise the RTF is read and deleted whatever the outcome, and "a.rtf" becomes "a.htm".
std::string getwzfile(const fs::path& page, int index, std::int32_t dataLength, int kind,
                      bool convertRichText, const EntryFileFetch& fetch, const RtfToText& rtfToText,
                      const ParagraphFormat& format, std::string_view fallbackTitle) {
    const std::string none = "no file";
    if (dataLength == 0 || !fetch) return none;
    if (!fetch(index, page)) return none;
    std::error_code ec;
    if (!fs::is_regular_file(page, ec)) return none;
    if (kind != view::kind::RichText || !convertRichText) return safepath::toGbk(page);
    auto text = rtfToText ? rtfToText(page) : rtfFileToPlainText(page);
    fileutil::removeQuietly(page);
    if (!text) return none;
    fs::path htm = page;
    htm.replace_extension(".htm");
    if (!textToPage(*text, htm, format, {}, fallbackTitle)) return none;
    return safepath::toGbk(htm);
}

fs::path savelinkdata1(std::string_view address, std::string_view bookId, std::string_view userName,
                       const fs::path& folder, std::string_view baseName) {
    // An empty result from resolveInside or a failed write both give an empty path.
    auto page = safepath::resolveInside(folder, std::string(baseName) + ".htm");
    if (!page) return {};
    if (!writeText(*page, redirectPageText(webEntryAddress(address, bookId, userName)))) return {};
    return *page;
}

} // namespace qk::view
