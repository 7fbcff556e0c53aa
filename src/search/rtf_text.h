#pragma once

#include <optional>
#include <string>
#include <string_view>

// Plain text straight out of RTF for the full-text search, without building the rich-text
// model: GBK bytes (\'xx in GB2312 fonts or a code page 936 document) are copied as they are,
// \uN becomes its GBK bytes, destinations (font and colour tables, pictures, fields'
// instructions, "\*" groups) are skipped, paragraph and line ends become CR LF. A document that
// uses bytes of another code page gives nothing: the caller then reads it with the RTF reader.
namespace qk::search {

std::optional<std::string> rtfSearchText(std::string_view rtf);

} // namespace qk::search
