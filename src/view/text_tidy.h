#pragma once

#include <string>
#include <string_view>

namespace qk::view {

// `datazl`: tidies a pasted or imported text: lines that end inside Chinese text or after a
// comma are joined to the next one, sentence ends keep their break, runs of empty lines
// collapse to one and spaces inside Chinese text disappear. The first line (through the
// first line break after the first double-byte character) is only cleaned of spaces.
std::string datazl(std::string_view text);

} // namespace qk::view
