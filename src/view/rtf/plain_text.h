#pragma once

#include <string>
#include <string_view>

#include "view/rtf/rich_text.h"

// Plain-text entries (content kind 30): GBK bytes, lines ended by CR LF.
namespace qk::rtf {

// One paragraph per line, all in the default format. CR LF, a lone LF and a lone CR all end
// a line; an empty text gives no paragraphs.
Document documentFromPlainText(std::string_view gbk);

// The document's text as GBK with CR LF between paragraphs (none after the last);
// line breaks inside a paragraph become CR LF too. Characters GBK lacks become '?'.
std::string documentToPlainText(const Document& document);

} // namespace qk::rtf
