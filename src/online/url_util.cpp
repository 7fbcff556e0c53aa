/*
 * Percent-encoding, decoding and joining of request addresses, plus redaction of secrets for logs.
 * encodePath and join split on "/" and send each segment through encodePathSegment; query values
 * use the stricter unreserved-only set. All encoders work byte by byte, so multi-byte GBK or UTF-8
 * names come out as one %XX per byte.
 */
#include "online/url_util.h"

#include <array>
#include <cctype>

namespace qk::online::url {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The byte is passed as unsigned char, so std::isalnum never sees a negative value from a high
// byte.
bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Sub-delimiters plus ":" and "@" are literal in a path segment (RFC 3986 pchar).
bool isSegmentLiteral(unsigned char c) {
    // High bytes are never literal, whatever the character classes say.
    if (c >= 0x80) return false;
    if (isUnreserved(c)) return true;
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
        return true;
    default:
        return false;
    }
}

// Emits uppercase hex, e.g. '{' (0x7B) becomes "%7B" and '}' becomes "%7D".
void appendEscaped(std::string& out, unsigned char c) {
    out.push_back('%');
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
}

// Accepts both cases of hex digits; -1 marks a non-hex character so decode can leave the '%' as it
// stands.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string encodePathSegment(std::string_view segment) {
    std::string out;
    out.reserve(segment.size());
    for (unsigned char c : segment) {
        if (c < 0x80 && isSegmentLiteral(c))
            out.push_back(static_cast<char>(c));
        else
            appendEscaped(out, c);
    }
    return out;
}

// Empty segments survive, so a leading "/" or "a//b" keeps its slashes. A path without "/" is one
// segment.
std::string encodePath(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        out += encodePathSegment(path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        out.push_back('/');
        start = slash + 1;
    }
    return out;
}

// Unlike a path segment, sub-delimiters such as "&", "=" and "+" are escaped here, since they
// would split or change a query.
std::string encodeQueryValue(std::string_view value) {
    std::string out;
    for (unsigned char c : value) {
        if (c < 0x80 && isUnreserved(c))
            out.push_back(static_cast<char>(c));
        else
            appendEscaped(out, c);
    }
    return out;
}

std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two following characters that are both hex; "%4" at the end or "%zz" is
        // copied literally.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string withHttpScheme(std::string_view address) {
    if (address.substr(0, 4) == "http") return std::string(address);
    return "http://" + std::string(address);
}

std::string join(std::string_view folderAddress, std::string_view relativePath) {
    std::string out(folderAddress);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    while (!relativePath.empty() && relativePath.front() == '/')
        relativePath.remove_prefix(1);
    out += encodePath(relativePath);
    return out;
}

std::string redact(std::string_view address) {
    std::string out(address);
    // user:password@ in the authority
    std::size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        std::size_t authStart = scheme + 3;
        std::size_t authEnd = out.find_first_of("/?#", authStart);
        if (authEnd == std::string::npos) authEnd = out.size();
        std::size_t at = out.rfind('@', authEnd);
        if (at != std::string::npos && at >= authStart)
            out.replace(authStart, at - authStart, "***");
    }
    static const std::array<std::string_view, 5> secretKeys = {"psdw", "password", "pass", "pwd",
                                                               "userps"};
    std::size_t q = out.find('?');
    if (q == std::string::npos) return out;
    std::size_t pos = q + 1;
    while (pos < out.size()) {
        std::size_t amp = out.find('&', pos);
        if (amp == std::string::npos) amp = out.size();
        std::size_t eq = out.find('=', pos);
        // A pair without '=' before the next '&' is skipped. Keys are compared lowercased, so
        // "PWD=" matches too.
        if (eq != std::string::npos && eq < amp) {
            std::string key = out.substr(pos, eq - pos);
            for (auto& ch : key)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (auto k : secretKeys) {
                if (key == k) {
                    out.replace(eq + 1, amp - eq - 1, "***");
                    // The value is now "***", so the pair ends three characters after '='; e.g.
                    // "?psdw=abc&x=1" becomes "?psdw=***&x=1" and scanning resumes at "x".
                    amp = eq + 4;
                    break;
                }
            }
        }
        pos = amp + 1;
    }
    return out;
}

} // namespace qk::online::url
