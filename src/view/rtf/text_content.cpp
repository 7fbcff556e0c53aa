/*
 * Picks the RTF or the plain-text codec by content kind, both when a text view file is read and
 * when it is saved.
 */
#include "view/rtf/text_content.h"

#include "view/content_kind.h"
#include "view/rtf/plain_text.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"

namespace qk::rtf {

Document loadTextContent(std::string_view fileBytes, int contentKind) {
    Document doc;
    // A failed RTF parse falls back to reading the bytes as plain text, so a kind-0 file still
    // yields a document.
    if (contentKind != view::kind::PlainText && readRtf(fileBytes, doc).ok()) return doc;
    return documentFromPlainText(fileBytes);
}

std::string saveTextContent(const Document& document, int contentKind) {
    bool empty = document.paragraphs.empty() ||
                 (document.paragraphs.size() == 1 && document.paragraphs[0].runs.empty());
    if (empty && document.linkTable.empty()) return {};
    if (contentKind == view::kind::PlainText) return documentToPlainText(document);
    return writeRtf(document);
}

} // namespace qk::rtf
