#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

// Text <-> HTML conversions used by the views, imports and exports. All texts are GBK.
namespace qk::view {

// Paragraph settings of the default text format that shape the generated paragraphs.
struct ParagraphFormat {
    double lineSpacing = 0; // 0 "最小值", 1 "单倍行距", 2 "2倍行距", or custom
    int spaceBefore = 0;    // points
    int spaceAfter = 0;     // points
    int offset = 0;         // negative first-line indent, points
};

// Opening tag of every paragraph `txttohtml` writes.
std::string paragraphStyleTag(const ParagraphFormat& fmt);

// `txttohtml`: escapes the text (&, space, <, >, ") and makes each line a paragraph.
// Line breaks are CR LF; a lone LF (text from this platform's editors) counts as one too.
std::string txttohtml(std::string_view text, const ParagraphFormat& fmt = {});

// `htmltostr` on page text: the body's texts between tags, entities decoded.
std::string htmltostr(std::string_view page);
// Same on a page file; empty when it cannot be read.
std::string htmltostrFile(const std::filesystem::path& page);

// `htmltostr1`: drops every "<...>"; a "<" without a following ">" drops only itself.
std::string htmltostr1(std::string_view text);

// `deletehtmlmark`: removes each occurrence of `tag` (given lower-case, e.g. "<a", found
// without case) through the next ">".
std::string deletehtmlmark(std::string_view text, std::string_view tag);
Status deletehtmlmark1(const std::filesystem::path& page, std::string_view tag);

// `gethtmltitle`: the lower-cased, name-safe text between <title> and </title>.
std::string gethtmltitle(std::string_view html);
// `sethtmltitle` on page text; the title is HTML-escaped since it becomes markup.
std::string sethtmltitleText(std::string_view page, std::string_view title);
Status sethtmltitle(const std::filesystem::path& page, std::string_view title);

// `strtohexstr`: bytes above 127 and "+" as "%XX" (upper-case hex); others copied.
std::string strtohexstr(std::string_view text);

// Strict form for values put into outside addresses (query values): everything except
// A-Z a-z 0-9 - _ . ~ is percent-encoded, byte by byte (GBK bytes stay GBK).
std::string percentEncodeValue(std::string_view text);

} // namespace qk::view
