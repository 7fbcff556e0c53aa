/*
 * Converts between the byte encodings RTF text arrives in and UTF-8. codepageForCharset turns a
 * font's \fcharset into a Windows code page number, iconvName turns that number into an iconv
 * encoding name, and CodepageDecoder opens one iconv converter per code page on first use and
 * reuses it to decode byte runs, writing '?' for bytes it cannot convert. appendUtf8 and nextUtf8
 * write and walk UTF-8 by hand, replacing invalid values with U+FFFD. GbkEncoder holds a single
 * UTF-8-to-GBK converter and accepts a code point only if it is ASCII or comes out as exactly two
 * GBK bytes.
 */
#include "view/rtf/rtf_codepage.h"

#include <cerrno>
#include <iconv.h>

namespace qk::rtf {
namespace {

// iconv_open reports failure as (iconv_t)-1; the same value marks a Converter or an encoder whose
// converter never opened.
const iconv_t kBadIconv = reinterpret_cast<iconv_t>(-1);

// Numbers outside the switch become "CP" plus the number, e.g. 1251 gives "CP1251"; whether iconv
// accepts that name decides if decodeAppend converts or falls back to ASCII.
std::string iconvName(int codepage) {
    switch (codepage) {
    case 936:
        return "GB18030"; // superset of GBK: decodes everything GBK writers emit
    case 950:
        return "CP950";
    case 932:
        return "CP932";
    case 949:
        return "CP949";
    case 1361:
        return "CP1361";
    case 10000:
        return "MACINTOSH";
    case 65001:
        return "UTF-8";
    default:
        return "CP" + std::to_string(codepage);
    }
}

} // namespace

int codepageForCharset(int charset, int ansiCodepage) {
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // symbol fonts: keep the bytes readable
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return ansiCodepage;
    }
}

void appendUtf8(std::string& out, char32_t cp) {
    // Values above U+10FFFF and surrogate halves have no UTF-8 form, so they are replaced before
    // the length is chosen.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    // The value picks the length: U+00E9 takes two bytes, 0xC3 0xA9, and U+4E2D takes three, 0xE4
    // 0xB8 0xAD.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The caller must keep pos below s.size(), because the lead byte is read without a bounds check.
char32_t nextUtf8(std::string_view s, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte fixes how many continuation bytes follow and the smallest value that length
    // may carry; anything below it is an overlong form and is rejected after assembly.
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        // Continuation bytes and lead bytes from 0xF8 up cannot start a sequence.
        ++pos;
        return 0xFFFD;
    }
    // The sequence would run past the end of s.
    if (pos + extra >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = byte(pos + k);
        if ((t & 0xC0) != 0x80) {
            // Every failure advances one byte only, so the next call starts again at the following
            // byte; e.g. 0xC3 0x41 yields U+FFFD, then 'A'.
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += extra + 1;
    return cp;
}

// Owns one iconv descriptor and closes it on destruction; the header names this struct only, so
// iconv types stay out of it.
struct CodepageDecoder::Converter {
    iconv_t cd = kBadIconv;
    ~Converter() {
        if (cd != kBadIconv) iconv_close(cd);
    }
};

CodepageDecoder::CodepageDecoder() = default;
CodepageDecoder::~CodepageDecoder() = default;

void CodepageDecoder::decodeAppend(int codepage, std::string_view bytes, std::string& out) {
    if (bytes.empty()) return;
    // A failed iconv_open is cached as well, so an unknown code page is tried once per decoder and
    // not on every call.
    auto it = converters_.find(codepage);
    if (it == converters_.end()) {
        auto conv = std::make_unique<Converter>();
        conv->cd = iconv_open("UTF-8", iconvName(codepage).c_str());
        it = converters_.emplace(codepage, std::move(conv)).first;
    }
    iconv_t cd = it->second->cd;
    if (cd == kBadIconv) {
        // An unknown code page: ASCII survives, the rest is marked.
        for (char c : bytes)
            out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        return;
    }
    // Resets the shift state, so a stateful encoding left in the middle of a sequence by an
    // earlier call does not affect these bytes.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t used = out.size();
    // Three output bytes per input byte plus slack; when that is too little, the E2BIG branch
    // grows the buffer.
    out.resize(used + bytes.size() * 3 + 8);
    char* src = const_cast<char*>(bytes.data());
    std::size_t srcLeft = bytes.size();
    while (srcLeft > 0) {
        // Recomputed on every pass because resize may move the buffer.
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // used counts the bytes written so far; the string is cut back to it at the end.
        used = out.size() - dstLeft;
        // Any result other than -1 means all input was consumed.
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() + srcLeft * 3 + 8);
        } else {
            // EILSEQ or a character cut at the end (EINVAL): mark one byte and go on.
            if (used >= out.size()) out.resize(out.size() + 8);
            // Example: bytes 0x41 0xFF 0x42, with 0xFF illegal in the code page, give "A?B".
            out[used++] = '?';
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    out.resize(used);
}

// If iconv has no GBK converter, cd_ keeps the failure value and encode rejects every non-ASCII
// code point.
GbkEncoder::GbkEncoder() : cd_(iconv_open("GBK", "UTF-8")) {}

GbkEncoder::~GbkEncoder() {
    if (static_cast<iconv_t>(cd_) != kBadIconv) iconv_close(static_cast<iconv_t>(cd_));
}

bool GbkEncoder::encode(char32_t cp, std::string& out) {
    // ASCII is the same single byte in GBK, so it skips iconv.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    iconv_t cd = static_cast<iconv_t>(cd_);
    if (cd == kBadIconv) return false;
    std::string utf8;
    appendUtf8(utf8, cp);
    char buf[8];
    char* src = utf8.data();
    std::size_t srcLeft = utf8.size();
    char* dst = buf;
    std::size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The converter is reset first, so no state from an earlier character can leak into this one.
    std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // A positive rc counts non-reversible conversions; these are rejected so that no substitute
    // character is ever written.
    if (rc == static_cast<std::size_t>(-1) || rc > 0 || srcLeft != 0) return false;
    // Only real double-byte characters: the single byte 0x80 some tables give the euro sign
    // is not GBK, and other readers would not agree on it.
    if (sizeof buf - dstLeft != 2) return false;
    out.append(buf, 2);
    return true;
}

} // namespace qk::rtf
