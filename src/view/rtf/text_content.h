#pragma once

#include <string>
#include <string_view>

#include "view/rtf/rich_text.h"

// The text view's content file: rich text (kind 0, ".rtf") or plain text (kind 30, ".txt").
namespace qk::rtf {

// The document shown for a working file of the given kind. A kind-0 file that is not RTF
// is shown as its plain text, as the rich-text control does; nothing here fails.
Document loadTextContent(std::string_view fileBytes, int contentKind);

// The bytes saved for the kind: RTF for 0, GBK text with CR LF for 30.
// An empty document saves as empty bytes (the caller then writes no file).
std::string saveTextContent(const Document& document, int contentKind);

} // namespace qk::rtf
