/*
 * Decodes decimal character references. htmlasicpath copies the text and, at each "&#", reads up
 * to the next ";". When one to seven digits give a value from 1 to 0x10FFFF outside the surrogate
 * range, the character is encoded by utf8Of and converted to GBK. Anything else keeps "&#" and
 * scanning resumes right after it, so the rest is copied unchanged.
 */
#include "import/localise/html_char_refs.h"

#include "shell/gbk.h"

namespace qk::import::localise {

namespace {

// Standard UTF-8 encoding by range. For example, 0x4E2D becomes the three bytes E4 B8 AD.
std::string utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

} // namespace

std::string htmlasicpath(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t amp = text.find("&#", pos);
        if (amp == std::string_view::npos) break;
        out.append(text.substr(pos, amp - pos));
        std::size_t semi = text.find(';', amp + 2);
        std::string_view digits = semi == std::string_view::npos
                                      ? std::string_view{}
                                      : text.substr(amp + 2, semi - amp - 2);
        // Seven digits at most keep the value below 10,000,000, so it cannot overflow. "&#x41;"
        // fails on the 'x', and text with no ";" gives empty digits.
        bool valid = !digits.empty() && digits.size() <= 7;
        std::uint32_t value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                valid = false;
                break;
            }
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        // Surrogates and values past Unicode are not characters: keep them as written.
        if (valid && (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out.append("&#");
            // Only "&#" is consumed here, and the digits after it are copied by the next append.
            // Example: "&#65;" becomes "A".
            pos = amp + 2;
            continue;
        }
        out += gbk::fromUtf8(utf8Of(static_cast<char32_t>(value)));
        pos = semi + 1;
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace qk::import::localise
