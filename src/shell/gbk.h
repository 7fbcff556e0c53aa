#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// GBK byte strings are the program's text type: everything stored or compared is GBK.
// UTF-8 appears only at the file-system and UI borders, through these two conversions.
namespace qk::gbk {

// Invalid input never throws: undecodable bytes become '?' so a damaged file still loads.
std::string toUtf8(std::string_view gbk);
std::string fromUtf8(std::string_view utf8);

// True when `c` starts a double-byte GBK character (0x81..0xFE).
constexpr bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Length in bytes of the character starting at `pos` (1 or 2; 1 for a lead byte at the end).
std::size_t charLength(std::string_view s, std::size_t pos);

// ASCII-only case change; the second byte of a double-byte character is left alone.
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Removes bytes <= ' ' at both ends (Delphi Trim semantics on byte strings).
std::string trim(std::string_view s);
std::string trimLeft(std::string_view s);
std::string trimRight(std::string_view s);

// Cuts to at most `maxBytes` without splitting a double-byte character.
std::string cut(std::string_view s, std::size_t maxBytes);

// Byte search that only matches at character boundaries; npos when not found. `from` must
// itself be a character boundary (0, or the end of an earlier hit).
std::size_t find(std::string_view hay, std::string_view needle, std::size_t from = 0);
// Same, ASCII letters compared without case.
std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);

// Replaces every occurrence found on character boundaries.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

// GBK collation order as the catalog sorts: byte-wise on GBK (pinyin order for GB2312 hanzi).
int compare(std::string_view a, std::string_view b);

} // namespace qk::gbk
