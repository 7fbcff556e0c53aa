#pragma once

#include <string>
#include <string_view>

// Pinyin initials of GBK text: each Chinese character becomes the upper-case first letter of
// its reading (MLSS for 目录搜索), single-byte characters are copied, and a double-byte
// character without a known letter becomes one blank. The output is never longer than the text.
//
// GB2312 level 1 is ordered by reading, so code ranges decide it; only characters with a trail
// byte 0xA1..0xFE lie in GB2312, and the GBK extension characters that share a lead byte with
// level 1 go to the supplementary table like every other rare character (a plain range test on
// the whole code would file most of them under a wrong letter). The lookup index is built once,
// on first use, and is safe to use from several threads.
namespace qk::search {

// `cConvert`: text to initials text.
std::string cConvert(std::string_view gbk);

// `GetPYIndexChar`: one double-byte character (two bytes; a lone lead byte counts with trail
// byte 0) to its letter by the code ranges, else by the supplementary table; " " when none.
std::string GetPYIndexChar(std::string_view character);

// `GetPYGBKChar`: the same through the supplementary table only.
std::string GetPYGBKChar(std::string_view character);

// The letter of a character code (lead * 256 + trail), or ' '.
char initialOf(unsigned code);

} // namespace qk::search
