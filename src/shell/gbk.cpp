/*
 * Handles GBK byte strings: converts them to and from UTF-8 through iconv and offers case change,
 * trimming, cutting, searching, replacing and ordering. Every walk over a string steps by
 * charLength, so no operation splits a double-byte character or matches starting on its trail
 * byte. find, findNoCase and replaceAll share findImpl; compare is plain unsigned byte order.
 */
#include "shell/gbk.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace qk::gbk {
namespace {

// The deleter lets a unique_ptr close the descriptor on every return from convert.
struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Converts with one iconv descriptor, replacing undecodable input with '?'.
std::string convert(const char* to, const char* from, std::string_view in) {
    // ASCII reads the same in GBK and UTF-8; skipping iconv here spares a converter load per
    // call (file names and ids are mostly ASCII).
    bool ascii = true;
    for (char c : in)
        ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(in);
    // toUtf8 decodes as GB18030, a superset of GBK; if the converter cannot be opened the input is
    // returned unchanged.
    iconv_t raw = iconv_open(to, from);
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::unique_ptr<void, IconvCloser> cd(raw);
    std::string out;
    // The first guess is twice the input plus 16 bytes; E2BIG below doubles it as often as needed.
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
        // dst is recomputed each pass because a resize may move the buffer, and used is then
        // rebuilt from what iconv left in dstLeft.
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t rc = iconv(raw, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        // A result other than -1 means iconv consumed all remaining input.
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL: skip one byte and mark it.
            if (out.size() - used < 1) out.resize(out.size() * 2);
            out[used++] = '?';
            ++src;
            --srcLeft;
        }
    }
    // Drops the unused tail of the buffer.
    out.resize(used);
    return out;
}

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

template <typename F> std::string mapAscii(std::string_view s, F f) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size();) {
        std::size_t n = charLength(out, i);
        // Only single-byte characters are mapped, so a trail byte that happens to be an ASCII
        // letter keeps its value.
        if (n == 1) out[i] = f(out[i]);
        i += n;
    }
    return out;
}

std::size_t findImpl(std::string_view hay, std::string_view needle, std::size_t from, bool noCase) {
    // An empty needle matches at `from` itself while `from` lies within the text.
    if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
    // `from` is a character boundary (a previous hit's end), so the walk starts there: starting
    // at 0 every time made repeated searches quadratic on long texts.
    for (std::size_t i = from; i + needle.size() <= hay.size();) {
        {
            bool match = true;
            for (std::size_t k = 0; k < needle.size(); ++k) {
                char a = hay[i + k], b = needle[k];
                if (noCase) {
                    a = asciiLower(a);
                    b = asciiLower(b);
                }
                if (a != b) {
                    match = false;
                    break;
                }
            }
            if (match) return i;
        }
        // Advancing by whole characters keeps any hit from starting on a trail byte.
        i += charLength(hay, i);
    }
    return std::string_view::npos;
}

} // namespace

std::string toUtf8(std::string_view gbk) {
    return convert("UTF-8", "GB18030", gbk);
}
std::string fromUtf8(std::string_view utf8) {
    return convert("GBK//TRANSLIT", "UTF-8", utf8);
}

std::size_t charLength(std::string_view s, std::size_t pos) {
    // A lead byte in the last position counts as one byte, so walks never step past the end.
    if (pos < s.size() && isLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size())
        return 2;
    return 1;
}

std::string upper(std::string_view s) {
    return mapAscii(s, asciiUpper);
}
std::string lower(std::string_view s) {
    return mapAscii(s, asciiLower);
}

std::string trimLeft(std::string_view s) {
    std::size_t b = 0;
    // Only bytes up to space count as blanks; bytes of 0x80 and above are never trimmed.
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    return std::string(s.substr(b));
}

std::string trimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(0, e));
}

std::string trim(std::string_view s) {
    return trimLeft(trimRight(s));
}

std::string cut(std::string_view s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return std::string(s);
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t n = charLength(s, i);
        // For "a" followed by one double-byte character and maxBytes 2, the loop stops at 1 and
        // returns "a".
        if (i + n > maxBytes) break;
        i += n;
    }
    return std::string(s.substr(0, i));
}

std::size_t find(std::string_view hay, std::string_view needle, std::size_t from) {
    return findImpl(hay, needle, from, false);
}

std::size_t findNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    return findImpl(hay, needle, from, true);
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // An empty pattern would match everywhere, so the text is returned unchanged.
    if (from.empty()) return std::string(s);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = find(s, from, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the hit, so hits never overlap: "aa" in "aaa" is replaced once.
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

int compare(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned bytes put every byte of 0x80 and above after ASCII; when one text is a prefix
        // of the other, the shorter sorts first.
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace qk::gbk
