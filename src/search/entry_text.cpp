/*
 * Classifies content kinds, pulls an entry's main file out of its data file, and turns content
 * into plain GBK text. readMainFile walks past the data file's fixed prefix and header to the
 * first item. When that item is a file item, it unpacks it with the book's keys. plainTextOf then
 * picks the reader by kind, and pages go through pageText.
 */
#include "search/entry_text.h"

#include "catalog/content_kinds.h"
#include "packing/stream.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/record_codec.h"
#include "shell/text_encoding.h"
#include "store/data_file.h"
#include "store/payload.h"
#include "view/page/html_text.h"
#include "view/rtf/plain_text.h"
#include "view/rtf/text_content.h"

namespace qk::search {

namespace kind = catalog::kind;

bool isTextKind(int k) {
    return k == kind::RichText || k == kind::PlainText;
}

bool isDocumentKind(int k) {
    return k == kind::Word || k == kind::Docx || k == kind::Wps;
}

bool isIndexedKind(int k) {
    return k == kind::Mht || k == kind::Html || isDocumentKind(k);
}

Status readMainFile(const std::filesystem::path& dataFile, const pack::Keys& keys,
                    std::string& bytes, std::string* name) {
    bytes.clear();
    std::string file;
    if (!fileutil::readFile(dataFile, file))
        return Status::error("cannot read " + dataFile.string());
    const RecordReader r{std::string_view(file)};
    // Prefix, header, the payload's leading int32, then the first item.
    const std::size_t headerLength = static_cast<std::uint32_t>(r.i32(9));
    // The header length stored in the file must equal kHeaderSize, or the file is refused as not
    // an entry data file.
    if (file.size() < store::kPrefixSize || headerLength != store::kHeaderSize)
        return Status::error("not an entry data file: " + dataFile.string());
    std::size_t at = store::kPrefixSize + headerLength + 4;
    // A file that ends before the first item, or whose first item is not a file item, is an entry
    // without content: success with empty bytes.
    if (file.size() < at + store::kItemHeaderSize + 8) return Status(); // no content
    if (static_cast<std::uint8_t>(file[at]) != store::kItemFile) return Status();
    at += store::kItemHeaderSize;
    const auto nameLength = static_cast<std::uint32_t>(r.i32(at));
    at += 4;
    // The size check above leaves at least 4 bytes after the name length, so these subtractions
    // cannot wrap. A name too long to leave 4 bytes for the packed length counts as damage.
    if (nameLength > file.size() - at || file.size() - at - nameLength < 4)
        return Status::error("damaged entry data file: " + dataFile.string());
    if (name) *name = file.substr(at, nameLength);
    at += nameLength;
    const auto packedLength = static_cast<std::uint32_t>(r.i32(at));
    at += 4;
    if (packedLength > file.size() - at)
        return Status::error("damaged entry data file: " + dataFile.string());
    // A zero packed length is an empty main file, not an error.
    if (packedLength == 0) return Status();
    return pack::unpackStream(std::string_view(file).substr(at, packedLength),
                              pack::Scheme::keyed(keys), bytes);
}

namespace {

// Removes every block from `open` through the next `close` (ASCII case ignored).
std::string dropBlocks(std::string_view html, std::string_view open, std::string_view close) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t b = gbk::findNoCase(html, open, pos);
        if (b == std::string_view::npos) break;
        out.append(html.substr(pos, b - pos));
        const std::size_t e = gbk::findNoCase(html, close, b);
        // A block left open runs to the end of the page, so "a<script>b" keeps only "a".
        if (e == std::string_view::npos) return out;
        pos = e + close.size();
    }
    out.append(html.substr(pos));
    return out;
}

} // namespace

std::string pageText(std::string_view page) {
    // Scripts and styles are not shown; frames only name other files.
    std::string html = dropBlocks(page, "<script", "</script>");
    html = dropBlocks(html, "<style", "</style>");
    html = view::deletehtmlmark(html, "<iframe");
    // Pages saved from the web are often UTF-8; the search compares GBK.
    return textenc::plainTextAsGbk(view::htmltostr(html));
}

std::string plainTextOf(int k, std::string_view content) {
    if (k == kind::RichText) {
        if (content.empty()) return {};
        return rtf::documentToPlainText(rtf::loadTextContent(content, k));
    }
    if (k == kind::PlainText) return textenc::plainTextAsGbk(content);
    if (k == kind::Mht || k == kind::Html) return pageText(content);
    // Any other kind, documents included, gives an empty string.
    return {};
}

} // namespace qk::search
