/*
 * Converts key pairs to and from "pack,unpack" text and loads the program's package keys from a
 * settings file. It falls back to the built-in pair when the entry is missing or malformed.
 */
#include "packing/pack_keys.h"

#include <charconv>

#include "shell/ini_file.h"

namespace qk::pack {

// Splits at the first comma, and each side must be a whole integer. "12,34" gives {12,34}. "12",
// "12,", "12,3x", " 12,34" and "1,2,3" all give nullopt.
std::optional<Keys> parseKeys(std::string_view text) {
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view s, int& out) {
        if (s.empty()) return false;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size();
    };
    Keys k;
    if (!number(text.substr(0, comma), k.pack) || !number(text.substr(comma + 1), k.unpack))
        return std::nullopt;
    return k;
}

std::string formatKeys(const Keys& keys) {
    return std::to_string(keys.pack) + "," + std::to_string(keys.unpack);
}

// The default is the built-in pair in text form, so a missing entry parses back to it. Malformed
// text also falls back to that pair.
Keys programPackageKeys(const std::filesystem::path& programSettingsFile) {
    std::string text = readinifile(programSettingsFile, kPackageKeysSection, kPackageKeysKey,
                                   formatKeys(kProgramPackageKeys));
    return parseKeys(text).value_or(kProgramPackageKeys);
}

} // namespace qk::pack
