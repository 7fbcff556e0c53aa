#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Entry names derived from texts and files (GBK).
namespace qk::view {

// `zlmldata`: CR and LF removed, trimmed, a dangling lead byte at the end dropped.
std::string zlmldata(std::string_view text);

// `getmlstr`: the name a pasted or imported text gives its entry: the first sentence or
// line, at most 250 bytes; "未命名" when nothing is left.
std::string getmlstr(std::string_view text);

// `getmlstr1`: the file name without extension (the path may use "\" or "/"); for ".txt"
// files with `firstLineOfTxt` set, the first non-blank line of the file instead.
std::string getmlstr1(std::string_view gbkPath, bool firstLineOfTxt = false);

} // namespace qk::view
