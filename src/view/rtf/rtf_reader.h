#pragma once

#include <string_view>

#include "shell/status.h"
#include "view/rtf/rich_text.h"

namespace qk::rtf {

// True when the bytes start like an RTF file ("{\rtf", after blanks).
bool looksLikeRtf(std::string_view data);

// Reads RTF into `out` (replaced). Unknown control words and destinations are skipped;
// damaged input never throws and yields whatever text could be recovered. Fails only
// for data that is not RTF at all; `out` is then empty. Linear in the input size.
Status readRtf(std::string_view data, Document& out);

} // namespace qk::rtf
