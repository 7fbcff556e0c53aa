#pragma once

#include <string>

#include "view/rtf/rich_text.h"

namespace qk::rtf {

// Writes the document as RTF that readRtf turns back into the same document (after
// normalize) and that other RTF readers show: code page 936, text of GB2312/GBK fonts as
// GBK \'xx bytes, characters GBK lacks as \uN with a '?' fallback. Linear in the text size.
std::string writeRtf(const Document& document);

} // namespace qk::rtf
