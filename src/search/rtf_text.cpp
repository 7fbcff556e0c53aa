#include "search/rtf_text.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "shell/gbk.h"
#include "view/rtf/rtf_codepage.h"

namespace qk::search {

namespace {

// Windows code page 936 is GBK.
constexpr int kGbkCodepage = 936;

// Destinations whose text is not the document's.
bool skippedDestination(std::string_view word) {
    // Matched exactly, so any word not listed, such as "fldrslt", keeps its text.
    static constexpr std::array<std::string_view, 22> kSkip = {
        "colortbl", "stylesheet", "info",      "pict",      "object",
        "fldinst",  "themedata",  "datastore", "listtable", "listoverridetable",
        "revtbl",   "rsidtbl",    "generator", "xmlnstbl",  "latentstyles",
        "header",   "footer",     "headerl",   "headerr",   "footerl",
        "footerr",  "filetbl"};
    for (std::string_view s : kSkip)
        if (word == s) return true;
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Copied whole at "{", so nested groups inherit skip, fontTable, font and uc.
struct State {
    bool skip = false;
    bool fontTable = false;
    int font = -1;
    int uc = 1;
};

} // namespace

std::optional<std::string> rtfSearchText(std::string_view rtf) {
    std::string out;
    out.reserve(rtf.size() / 3);
    std::vector<State> stack;
    State st;
    // Code page 1252 is assumed until \ansicpg gives another.
    int ansiCodepage = 1252;
    int defaultFont = -1;
    std::map<int, int> charsets; // font number -> \fcharset
    int tableFont = -1;          // the font being declared in the font table
    int pendingSkip = 0;         // ANSI substitutes still to drop after \uN
    char32_t highSurrogate = 0;  // the first half of a \uN pair

    // Whether bytes of the current font are GBK; asked for every byte, so the last answer is
    // kept until the font or the tables change.
    int askedFont = -2;
    bool askedGbk = false;
    // The font falls back to \deff, and a font missing from the table uses charset 1. Setting
    // askedFont to -2 forces the next call to look the charset up again.
    auto gbkFont = [&] {
        const int font = st.font >= 0 ? st.font : defaultFont;
        if (font != askedFont) {
            auto it = charsets.find(font);
            const int charset = it == charsets.end() ? 1 : it->second;
            askedGbk = rtf::codepageForCharset(charset, ansiCodepage) == kGbkCodepage;
            askedFont = font;
        }
        return askedGbk;
    };

    const std::size_t n = rtf.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            stack.push_back(st);
            ++i;
            continue;
        }
        if (c == '}') {
            // A "}" with nothing to pop closes the outermost group; anything after it is not read.
            if (stack.empty()) break;
            st = stack.back();
            stack.pop_back();
            ++i;
            continue;
        }
        // Line breaks in the RTF source are not document text.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (pendingSkip > 0) {
                --pendingSkip;
            } else if (!st.skip) {
                out += c;
            }
            ++i;
            continue;
        }
        // A control symbol or word.
        if (i + 1 >= n) break;
        const char d = rtf[i + 1];
        if (d == '\'') {
            // A \' needs two more characters; a truncated one ends the scan.
            if (i + 3 >= n) break;
            const int hi = hexValue(rtf[i + 2]);
            const int lo = hexValue(rtf[i + 3]);
            i += 4;
            // Invalid hex digits drop the sequence, since i has already moved past all four
            // characters.
            if (hi < 0 || lo < 0) continue;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (st.skip) continue;
            // A single byte in a non-GBK font discards the whole result, including text gathered
            // so far.
            if (!gbkFont()) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            continue;
        }
        if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z'))) {
            i += 2;
            if (d == '*') {
                // "\*" marks the rest of the current group, and its nested groups, as an ignorable
                // destination.
                st.skip = true;
            } else if (d == '\\' || d == '{' || d == '}') {
                if (!st.skip) out += d;
            } else if (d == '~') {
                if (!st.skip) out += ' ';
            } else if (d == '_') {
                if (!st.skip) out += '-';
            } else if (d == '\r' || d == '\n') {
                // A backslash before a line break counts as a paragraph end.
                if (!st.skip) out += "\r\n";
            }
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && ((rtf[j] >= 'a' && rtf[j] <= 'z') || (rtf[j] >= 'A' && rtf[j] <= 'Z')))
            ++j;
        const std::string_view word = rtf.substr(i + 1, j - i - 1);
        bool hasNumber = false;
        bool negative = false;
        long value = 0;
        if (j < n && (rtf[j] == '-' || (rtf[j] >= '0' && rtf[j] <= '9'))) {
            negative = rtf[j] == '-';
            if (negative) ++j;
            while (j < n && rtf[j] >= '0' && rtf[j] <= '9') {
                // Digits beyond the cap are consumed but not added, so value stays below 10^9 and
                // fits the int casts below.
                if (value < 100000000) value = value * 10 + (rtf[j] - '0');
                hasNumber = true;
                ++j;
            }
            if (negative) value = -value;
        }
        // One space after a control word is its delimiter, not text.
        if (j < n && rtf[j] == ' ') ++j;
        i = j;

        if (word == "bin" && hasNumber) {
            // \binN skips N raw bytes, with a negative N taken as 0. Skipping past the end stops
            // the loop, since i >= n.
            i += static_cast<std::size_t>(std::max(0L, value));
            continue;
        }
        if (word == "fonttbl") {
            // Font names are not text. Nested groups of the table inherit fontTable through the
            // stack.
            st.fontTable = true;
            st.skip = true;
            continue;
        }
        // In the table, \fN selects the font being declared and \fcharsetN records its charset:
        // "{\f0\fcharset134 Name;}" sets charsets[0] = 134. Every word here clears the cached
        // answer.
        if (st.fontTable) {
            if (word == "f" && hasNumber) tableFont = static_cast<int>(value);
            if (word == "fcharset" && hasNumber && tableFont >= 0)
                charsets[tableFont] = static_cast<int>(value);
            askedFont = -2;
            continue;
        }
        if (word == "ansicpg" && hasNumber) {
            ansiCodepage = static_cast<int>(value);
            askedFont = -2;
            continue;
        }
        if (word == "deff" && hasNumber) {
            defaultFont = static_cast<int>(value);
            continue;
        }
        if (word == "f" && hasNumber) {
            st.font = static_cast<int>(value);
            continue;
        }
        if (word == "uc" && hasNumber) {
            st.uc = static_cast<int>(std::max(0L, value));
            continue;
        }
        if (skippedDestination(word)) {
            st.skip = true;
            continue;
        }
        if (st.skip) continue;
        if (word == "u" && hasNumber) {
            // Rare: as the text model would store it, then GBK as its plain text gives it.
            char32_t cp = static_cast<char32_t>(value < 0 ? value + 65536 : value);
            // The substitute count is the one in force for the current group.
            pendingSkip = st.uc;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                highSurrogate = cp;
                continue;
            }
            if (cp >= 0xDC00 && cp <= 0xDFFF && highSurrogate)
                cp = 0x10000 + ((highSurrogate - 0xD800) << 10) + (cp - 0xDC00);
            highSurrogate = 0;
            std::string utf8;
            rtf::appendUtf8(utf8, cp);
            out += gbk::fromUtf8(utf8);
            continue;
        }
        // Any other control word cancels the substitutes still pending.
        pendingSkip = 0;
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row")
            out += "\r\n";
        else if (word == "tab" || word == "cell")
            out += '\t';
    }
    return out;
}

} // namespace qk::search
