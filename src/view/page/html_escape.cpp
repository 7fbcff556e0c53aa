/*
 * Escapes text for HTML content and quoted attributes, and wraps it as a double-quoted JavaScript
 * string literal.
 */
#include "view/page/html_escape.h"

#include <cstdio>

namespace qk::view {

std::string htmlEscape(std::string_view text) {
    std::string out;
    // Reserves one eighth extra room for the longer entity forms.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Quote and backslash get a backslash. '<', '>', '&' and control bytes become \x with two
// lower-case hex digits, so '<' is \x3c. Bytes at or above 0x80 are copied.
std::string jsStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '<' || c == '>' || c == '&' || u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace qk::view
