#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/status.h"

// The parameter text: "!=!" + key + "!=!" + value ... closed by a final "!=!". Every server page
// answers in it and the book's parameter page is written in it. Texts are GBK bytes.
namespace qk::online {

inline constexpr std::string_view kParamMark = "!=!";

// Builds the whole marker "!=!" + key + "!=!" that getparams expects.
std::string paramMarker(std::string_view key);

// Login window's lookup: the value after the first occurrence of `marker` up to the next "!=!"
// (or the end of the text); empty when the marker does not occur. Byte comparison, no trimming.
std::string getparams(std::string_view marker, std::string_view text);

// Main window's lookup: as above, but a missing marker gives `fallback`.
std::string getparams(std::string_view marker, std::string_view text, std::string_view fallback);

// Convenience for numeric values: a plain decimal conversion; `fallback` when the key is missing
// or the value is not a whole decimal number (no trimming, as the readers do it).
long long getparamInt(std::string_view key, std::string_view text, long long fallback);

// Strict decimal conversion used wherever a typed or received number is read ("abc" fails).
bool parseDecimal(std::string_view text, long long& out);

// Writes key/value pairs in order and closes the text with one more "!=!". A key or value that
// contains "!=!" would corrupt every later value, so it is refused.
class ParamWriter {
public:
    Status add(std::string_view key, std::string_view value);
    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }
    std::string text() const;

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

} // namespace qk::online
