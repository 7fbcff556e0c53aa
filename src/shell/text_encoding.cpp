/*
 * Decides whether outside text is UTF-8 and converts it to GBK when it is. sequenceLength strictly
 * validates one multi-byte sequence, looksLikeUtf8 walks the text with it, and plainTextAsGbk
 * picks the conversion from a byte-order mark or that test.
 */
#include "shell/text_encoding.h"

#include "shell/gbk.h"

namespace qk::textenc {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Length of the UTF-8 sequence starting at `i`, 0 when it is not a valid one.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    // Only the second byte's range changes by lead byte: e.g. E0 needs A0..BF, so the overlong E0
    // 80 80 gives 0, and F4 caps it at 8F so code points stay at most U+10FFFF.
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;  // no overlong forms
        if (b == 0xED) high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) return 0;
    }
    return n;
}

} // namespace

bool looksLikeUtf8(std::string_view text) {
    bool wide = false;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = sequenceLength(text, i);
        if (n == 0) return false;
        wide = true;
        i += n;
    }
    // Pure ASCII gives false and is returned unchanged, since it reads the same in GBK.
    return wide;
}

std::string plainTextAsGbk(std::string_view text) {
    // The three mark bytes are dropped before converting.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) return gbk::fromUtf8(text.substr(3));
    if (looksLikeUtf8(text)) return gbk::fromUtf8(text);
    return std::string(text);
}

} // namespace qk::textenc
