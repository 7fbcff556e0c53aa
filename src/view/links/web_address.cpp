/*
 * Turns raw GBK link addresses into ASCII addresses and back. Host labels holding non-ASCII
 * characters become "xn--" plus punycode, and other non-ASCII bytes become percent escapes of
 * their UTF-8 form. toRealUrl splits off scheme, userinfo, host and port and sends only the host
 * through hostToAscii. fromEngineUrl restores host labels first, then undoes percent escapes and
 * returns GBK. The encoder and decoder share the constants below and the adapt bias function.
 */
#include "view/links/web_address.h"

#include <cstdint>

#include "shell/gbk.h"

namespace qk::view {

namespace {

// Punycode parameters used alike by the encoder, the decoder and adapt.
constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700,
                        kInitialBias = 72, kInitialN = 128;

// Digits 0..25 are 'a'..'z' and 26..35 are '0'..'9', so 27 gives '1'; the output is always lower
// case.
char digitChar(std::uint32_t d) {
    return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

// Inverse of digitChar, accepting letters of either case; any other character makes the decoder
// return nullopt.
std::optional<std::uint32_t> digitValue(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 26);
    return std::nullopt;
}

// The first delta is divided by kDamp and later ones by 2, then delta/numPoints is added. Each
// division by 35 while delta exceeds 455 adds 36 to k. Example: delta 700, first, one point:
// 700/700 = 1, plus 1 gives 2, no loop, result 36*2/(2+38) = 1.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t numPoints, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / numPoints;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// Only A-Z change; callers pass labels already known to be ASCII or a four-byte prefix.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Escapes bytes at or above 0x80, controls and space, and the characters " < > ` as %XX in
// upper-case hex. Every other byte, '%' included, is copied, so existing escapes pass through.
std::string percentUtf8(std::string_view utf8) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : utf8) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u <= 0x20 || c == '"' || c == '<' || c == '>' || c == '`') {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Copies the ASCII code points first and adds '-' only when there was at least one. Each round
// then takes the smallest code point m at or above n and adds (m-n)*(handled+1) to delta. One pass
// over the input then emits a variable-length number for each occurrence of m.
std::optional<std::string> punycodeEncode(const std::u32string& input) {
    std::string out;
    for (char32_t c : input)
        if (c < 0x80) out += static_cast<char>(c);
    const std::uint32_t basic = static_cast<std::uint32_t>(out.size());
    std::uint32_t handled = basic;
    if (basic > 0) out += '-';
    std::uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
    while (handled < input.size()) {
        std::uint32_t m = UINT32_MAX;
        for (char32_t c : input)
            if (c >= n && c < m) m = c;
        // Checks that the product still fits in what remains of 32 bits before adding it.
        if ((m - n) > (UINT32_MAX - delta) / (handled + 1)) return std::nullopt;
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t c : input) {
            // Each smaller code point is one more position; a wrap to zero counts as overflow.
            if (c < n && ++delta == 0) return std::nullopt;
            if (c == n) {
                std::uint32_t q = delta;
                // The threshold t is k - bias clamped to 1..26; each digit is t plus a remainder,
                // and the first q below t is the final digit.
                for (std::uint32_t k = kBase;; k += kBase) {
                    std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
                    if (q < t) break;
                    out += digitChar(t + (q - t) % (kBase - t));
                    q = (q - t) / (kBase - t);
                }
                out += digitChar(q);
                bias = adapt(delta, handled + 1, handled == basic);
                delta = 0;
                ++handled;
            }
        }
        // Steps past m, so the next round starts above it with one more position counted.
        ++delta;
        ++n;
    }
    return out;
}

// The text before the last '-' is the literal part and must be ASCII; with no '-', all of it is
// digits. Each variable-length number advances i. i/len then raises the code point and i%len gives
// its insertion index. Bad digits, truncation, overflow or values above U+10FFFF give nullopt.
std::optional<std::u32string> punycodeDecode(std::string_view in) {
    std::u32string out;
    std::size_t b = in.rfind('-');
    std::size_t start = 0;
    if (b != std::string_view::npos) {
        for (std::size_t i = 0; i < b; ++i) {
            if (static_cast<unsigned char>(in[i]) >= 0x80) return std::nullopt;
            out += static_cast<char32_t>(in[i]);
        }
        start = b + 1;
    }
    std::uint32_t n = kInitialN, i = 0, bias = kInitialBias;
    for (std::size_t pos = start; pos < in.size();) {
        std::uint32_t oldi = i, w = 1;
        for (std::uint32_t k = kBase;; k += kBase) {
            if (pos >= in.size()) return std::nullopt;
            auto d = digitValue(in[pos++]);
            if (!d) return std::nullopt;
            if (*d > (UINT32_MAX - i) / w) return std::nullopt;
            i += *d * w;
            std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
            if (*d < t) break;
            if (w > UINT32_MAX / (kBase - t)) return std::nullopt;
            w *= kBase - t;
        }
        // Counts the code point about to be inserted, so indexes run from 0 to len-1.
        auto len = static_cast<std::uint32_t>(out.size() + 1);
        bias = adapt(i - oldi, len, oldi == 0);
        if (i / len > UINT32_MAX - n) return std::nullopt;
        n += i / len;
        i %= len;
        if (n > 0x10FFFF) return std::nullopt;
        out.insert(out.begin() + i, static_cast<char32_t>(n));
        ++i;
    }
    return out;
}

// Reads the sequence length from the lead byte's top bits. A bad lead byte, a sequence running
// past the end or a wrong continuation byte yields one U+FFFD, and reading resumes at the next
// byte.
std::u32string utf8ToCodePoints(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) bad = true;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Picks 1, 2, 3 or 4 bytes by whether the value is below 0x80, 0x800, 0x10000 or larger.
std::string codePointsToUtf8(const std::u32string& cps) {
    std::string out;
    for (char32_t c : cps) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Labels are split at each '.' and empty labels are kept. Non-ASCII labels are decoded from UTF-8,
// their ASCII letters are lowered, and they are punycoded. If encoding overflows, the label falls
// back to percent-encoded UTF-8.
std::string hostToAscii(std::string_view host) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t dot = host.find('.', pos);
        std::string_view label = host.substr(pos, dot == std::string_view::npos ? dot : dot - pos);
        if (isAscii(label)) {
            out += lowerAscii(std::string(label));
        } else {
            std::u32string cps = utf8ToCodePoints(label);
            for (char32_t& c : cps)
                if (c >= U'A' && c <= U'Z') c += 32;
            auto p = punycodeEncode(cps);
            out += p ? "xn--" + *p : percentUtf8(label);
        }
        if (dot == std::string_view::npos) break;
        out += '.';
        pos = dot + 1;
    }
    return out;
}

// Only labels longer than four bytes that start with "xn--" in any case are decoded; a label that
// fails to decode is kept as written.
std::string hostToUnicode(std::string_view host) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t dot = host.find('.', pos);
        std::string_view label = host.substr(pos, dot == std::string_view::npos ? dot : dot - pos);
        std::optional<std::u32string> decoded;
        if (label.size() > 4 && lowerAscii(std::string(label.substr(0, 4))) == "xn--")
            decoded = punycodeDecode(label.substr(4));
        out += decoded ? codePointsToUtf8(*decoded) : std::string(label);
        if (dot == std::string_view::npos) break;
        out += '.';
        pos = dot + 1;
    }
    return out;
}

// Trims, converts to UTF-8 and collapses "##" before any splitting. Without "://" the whole text
// is only percent-encoded. Otherwise the authority ends at the first '/', '?' or '#', and userinfo
// runs through the last '@'.
std::string toRealUrl(std::string_view rawGbk) {
    std::string s = gbk::toUtf8(gbk::trim(rawGbk));
    s = gbk::replaceAll(s, "##", "#");
    std::size_t scheme = s.find("://");
    if (scheme == std::string::npos) return percentUtf8(s);
    std::size_t hostStart = scheme + 3;
    std::size_t hostEnd = s.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos) hostEnd = s.size();
    std::string authority = s.substr(hostStart, hostEnd - hostStart);
    std::size_t at = authority.rfind('@');
    std::string userinfo = at == std::string::npos ? "" : authority.substr(0, at + 1);
    std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
    std::size_t colon = hostPort.rfind(':');
    std::string port;
    // A ':' splits off the port only when there is no ']', so a bracketed host is passed whole;
    // "例子.cn:8080" keeps ":8080" as written.
    if (colon != std::string::npos && hostPort.find(']') == std::string::npos) {
        port = hostPort.substr(colon);
        hostPort.resize(colon);
    }
    return s.substr(0, hostStart) + percentUtf8(userinfo) + hostToAscii(hostPort) + port +
           percentUtf8(s.substr(hostEnd));
}

// Hosts are restored before unescaping; the decoded bytes are taken as UTF-8 and converted to GBK.
std::string fromEngineUrl(std::string_view url) {
    std::string s(url);
    std::size_t scheme = s.find("://");
    if (scheme != std::string::npos) {
        std::size_t hostStart = scheme + 3;
        std::size_t hostEnd = s.find_first_of("/?#", hostStart);
        if (hostEnd == std::string::npos) hostEnd = s.size();
        s = s.substr(0, hostStart) + hostToUnicode(s.substr(hostStart, hostEnd - hostStart)) +
            s.substr(hostEnd);
    }
    std::string decoded;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto hexv = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // A '%' without two hex digits after it is copied as it is.
        if (s[i] == '%' && i + 2 < s.size() && hexv(s[i + 1]) >= 0 && hexv(s[i + 2]) >= 0) {
            decoded += static_cast<char>(hexv(s[i + 1]) * 16 + hexv(s[i + 2]));
            i += 2;
        } else {
            decoded += s[i];
        }
    }
    return gbk::fromUtf8(decoded);
}

WebLinkAction webLinkAction(std::string_view targetGbk) {
    std::string t = gbk::trim(targetGbk);
    if (t.empty()) return {WebLinkAction::Kind::OpenHomePage, {}};
    if (gbk::lower(t).rfind("mailto:", 0) == 0)
        return {WebLinkAction::Kind::OpenMail, percentUtf8(gbk::toUtf8(t))};
    if (t.find("://") == std::string::npos) t = "http://" + t;
    return {WebLinkAction::Kind::OpenBrowser, toRealUrl(t)};
}

// The key starts after the first "linebook-" in any case and ends at the next "bend", or at the
// end when there is none. Empty keys and keys longer than 1000 bytes give nullopt.
std::optional<std::string> linebookKey(std::string_view address) {
    std::size_t at = gbk::findNoCase(address, "linebook-");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = address.substr(at + 9);
    std::size_t end = gbk::findNoCase(rest, "bend");
    std::string key(rest.substr(0, end));
    if (key.empty() || key.size() > 1000) return std::nullopt;
    for (char c : key) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' ||
            c == '|' || c == '\\')
            return std::nullopt;
    }
    return key;
}

// The key joins "linkbook" in one argument, so key "abc" gives "linkbookabc".
std::vector<std::string> linebookCommand(std::string_view programPath, std::string_view key) {
    return {std::string(programPath), "linkbook" + std::string(key)};
}

} // namespace qk::view
