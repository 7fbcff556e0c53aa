/*
 * Maps GBK double-byte characters to the upper-case initial of their pinyin reading through one
 * 32768-byte index covering codes 0x8000..0xFFFF. The supplementary table from initialsGroups is
 * laid down first. The GB2312 level-1 reading ranges then overwrite it wherever a code's trail
 * byte is at least 0xA1. Both indexes are built once, in function-local statics, on first call.
 * cConvert copies bytes below 0x80 and turns each two-byte pair into one index byte, so every step
 * writes one byte and consumes one or two.
 */
#include "search/pinyin.h"

#include <array>
#include <memory>

#include "search/initials_table.h"

namespace qk::search {

namespace {

// An inclusive code range from..to whose characters all share `letter`.
struct Range {
    char letter;
    unsigned from;
    unsigned to;
};

// GB2312 level 1 by reading. The X range stops at 0xD188: 0xD1A1..0xD1B8 are in the table.
constexpr std::array<Range, 23> kRanges = {{
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
}};

// Every double-byte code has a lead byte of at least 0x80, so an index slot is code - kFirstCode,
// from 0 to 0x7FFF.
constexpr unsigned kFirstCode = 0x8000;
using Index = std::array<char, 0x8000>;

// For example, 0xB0A1 has trail 0xA1 and lies in the 'A' range, giving 'A'. 0xB040 fails the trail
// test and gives 0. Codes in gaps between ranges, such as 0xD1A1..0xD1B8, also give 0 and are left
// to the table.
char rangeLetter(unsigned code) {
    // Outside GB2312 the trail byte is below 0xA1; those codes are not ordered by reading.
    if ((code & 0xFF) < 0xA1) return 0;
    // The ranges do not overlap, so the first match is the only one.
    for (const Range& r : kRanges)
        if (code >= r.from && code <= r.to) return r.letter;
    return 0;
}

// Letter by code for every character of the supplementary table, blank elsewhere.
std::unique_ptr<Index> buildTableIndex() {
    auto index = std::make_unique<Index>();
    index->fill(' ');
    for (std::string_view group : initialsGroups()) {
        if (group.empty()) continue;
        const char letter = group[0];
        // A group is a letter byte followed by byte pairs. The loop needs both bytes of a pair, so
        // a lone final byte is ignored: with size 6, pairs start at 1 and 3, and i = 5 stops.
        for (std::size_t i = 1; i + 1 < group.size(); i += 2) {
            // Codes below 0x8000 cannot be stored in the index and are dropped.
            const unsigned code = static_cast<unsigned char>(group[i]) * 256u +
                                  static_cast<unsigned char>(group[i + 1]);
            // The first group holding a character decides it.
            if (code >= kFirstCode && (*index)[code - kFirstCode] == ' ')
                (*index)[code - kFirstCode] = letter;
        }
    }
    return index;
}

const Index& tableIndex() {
    // Function-local static initialisation runs once, and C++ makes concurrent first calls wait
    // for it.
    static const std::unique_ptr<Index> index = buildTableIndex();
    return *index;
}

// Ranges and table together: one load per character in cConvert.
std::unique_ptr<Index> buildFullIndex() {
    // This starts from a copy of the table index. A range letter replaces the table's entry
    // wherever rangeLetter gives one, so for GB2312 level-1 codes the ranges win.
    auto index = std::make_unique<Index>(tableIndex());
    // 32768 codes, each tested against up to 23 ranges, once per process.
    for (unsigned code = kFirstCode; code < 0x10000; ++code)
        if (char letter = rangeLetter(code)) (*index)[code - kFirstCode] = letter;
    return index;
}

const Index& fullIndex() {
    static const std::unique_ptr<Index> index = buildFullIndex();
    return *index;
}

// A one-byte string takes trail 0: "\xB0" gives 0xB000. An ASCII byte gives a code below 0x8000.
unsigned codeOf(std::string_view character) {
    if (character.empty()) return 0;
    const unsigned lead = static_cast<unsigned char>(character[0]);
    const unsigned trail = character.size() > 1 ? static_cast<unsigned char>(character[1]) : 0;
    return lead * 256 + trail;
}

} // namespace

char initialOf(unsigned code) {
    // Codes outside the double-byte span give a blank rather than reading outside the index.
    if (code < kFirstCode || code > 0xFFFF) return ' ';
    return fullIndex()[code - kFirstCode];
}

std::string GetPYGBKChar(std::string_view character) {
    const unsigned code = codeOf(character);
    // Empty input and ASCII input both land here, giving " ".
    if (code < kFirstCode) return " ";
    return std::string(1, tableIndex()[code - kFirstCode]);
}

std::string GetPYIndexChar(std::string_view character) {
    const unsigned code = codeOf(character);
    // Range first; the table is consulted only when rangeLetter gives 0.
    if (char letter = rangeLetter(code)) return std::string(1, letter);
    return GetPYGBKChar(character);
}

std::string cConvert(std::string_view gbk) {
    const Index& index = fullIndex();
    std::string out;
    out.resize(gbk.size());
    const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    const std::size_t n = gbk.size();
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out[o++] = static_cast<char>(c);
            ++i;
            continue;
        }
        // Any byte of 0x80 or more takes the next byte as its trail. A lone lead byte at the end
        // uses trail 0, and i then passes n, which ends the loop. The slot is always within the
        // index because c >= 0x80.
        const unsigned trail = i + 1 < n ? p[i + 1] : 0;
        out[o++] = index[(c * 256u + trail) - kFirstCode];
        i += 2;
    }
    // Shrinks the output to the bytes written: one per ASCII byte or pair.
    out.resize(o);
    return out;
}

} // namespace qk::search
