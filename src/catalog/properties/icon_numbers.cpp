/*
 * Converts between the panel's icon numbers 0..20, the record's image bytes and the display
 * settings' stored default, and reads an icon field's text. Example: number 11 becomes display
 * value 22 and default 20.
 */
#include "catalog/properties/icon_numbers.h"

#include <charconv>
#include <string>

#include "shell/gbk.h"

namespace qk::catalog {

int iconNumberOf(int v) {
    if (v >= 3 && v <= 12) return v - 2;
    if (v >= 22 && v <= 31) return v - 11;
    return 0;
}

std::uint8_t displayIconValue(int n) {
    if (n < 0 || n > kMaxIconNumber) n = 0;
    return static_cast<std::uint8_t>(n <= 10 ? n + 2 : n + 11);
}

std::uint8_t selectedIconValue(int n) {
    std::uint8_t v = displayIconValue(n);
    // Only number 0 is affected: its display value 2 becomes 0. Number 15 gives 26 for both
    // display and selected.
    return v == 2 ? 0 : v;
}

std::uint8_t defaultIconStored(int n) {
    if (n < 0 || n > kMaxIconNumber) n = 0;
    return static_cast<std::uint8_t>(n <= 10 ? n : n + 9);
}

int defaultIconNumber(std::uint8_t stored) {
    if (stored <= 10) return stored;
    if (stored >= 20 && stored <= 29) return stored - 9;
    return 0;
}

int readIconField(std::string_view text) {
    std::string t = gbk::trim(text);
    int v = 0;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, v);
    // The whole trimmed text must be the number, so "5a" or "+5" gives 0, as does 21 or -1.
    if (t.empty() || ec != std::errc() || p != end || v < 0 || v > kMaxIconNumber) return 0;
    return v;
}

} // namespace qk::catalog
