#pragma once

#include <string>
#include <string_view>

// Plain texts from outside: files written on this system are mostly UTF-8, stored texts are GBK.
namespace qk::textenc {

// True when `text` has non-ASCII bytes and all of them form valid UTF-8 sequences. Real GBK
// text almost never passes: its trail bytes are rarely UTF-8 continuation bytes.
bool looksLikeUtf8(std::string_view text);

// A plain text as GBK: UTF-8 (with or without a byte-order mark) is converted, anything else
// is taken as GBK already.
std::string plainTextAsGbk(std::string_view text);

} // namespace qk::textenc
