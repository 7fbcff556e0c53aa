#include <gtest/gtest.h>

#include <set>

#include "search/initials_table.h"
#include "search/pinyin.h"
#include "search_test_support.h"

namespace {

using qk::search::cConvert;
using qk::search::GetPYGBKChar;
using qk::search::GetPYIndexChar;
using searchtest::G;

std::string code(unsigned c) {
    return {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
}

TEST(Pinyin, TextsToInitials) {
    struct Case {
        const char* text;
        std::string initials;
    };
    const Case cases[] = {
        {"", ""},
        {"目录搜索", "MLSS"},
        {"第3章", "D3Z"},
        {"abc 12", "abc 12"},    // single bytes copied, case kept
        {"学", "X"},             // in the X gap of the ranges: the table decides
        {"吖", " "},             // no letter known
        {"中国，北京", "ZG BJ"}, // full-width punctuation has no letter
        {"丂", "K"},             // a GBK extension character
        {"繮", "J"},             // lead byte of level 1, trail byte below 0xA1
    };
    for (const Case& c : cases)
        EXPECT_EQ(cConvert(G(c.text)), c.initials) << c.text;
}

TEST(Pinyin, RangeEndsAndTheXGap) {
    const std::pair<unsigned, char> ends[] = {
        {0xB0A1, 'A'}, {0xB0C4, 'A'}, {0xB0C5, 'B'}, {0xB2C0, 'B'}, {0xB2C1, 'C'}, {0xB4ED, 'C'},
        {0xB4EE, 'D'}, {0xB6E9, 'D'}, {0xB6EA, 'E'}, {0xB7A1, 'E'}, {0xB7A2, 'F'}, {0xB8C0, 'F'},
        {0xB8C1, 'G'}, {0xB9FD, 'G'}, {0xB9FE, 'H'}, {0xBBF6, 'H'}, {0xBBF7, 'J'}, {0xBFA5, 'J'},
        {0xBFA6, 'K'}, {0xC0AB, 'K'}, {0xC0AC, 'L'}, {0xC2E7, 'L'}, {0xC2E8, 'M'}, {0xC4C2, 'M'},
        {0xC4C3, 'N'}, {0xC5B5, 'N'}, {0xC5B6, 'O'}, {0xC5BD, 'O'}, {0xC5BE, 'P'}, {0xC6D9, 'P'},
        {0xC6DA, 'Q'}, {0xC8BA, 'Q'}, {0xC8BB, 'R'}, {0xC8F5, 'R'}, {0xC8F6, 'S'}, {0xCBF9, 'S'},
        {0xCBFA, 'T'}, {0xCDD9, 'T'}, {0xCDDA, 'W'}, {0xCEF3, 'W'}, {0xCEF4, 'X'}, {0xD0FE, 'X'},
        {0xD1B9, 'Y'}, {0xD4D0, 'Y'}, {0xD4D1, 'Z'}, {0xD7F9, 'Z'},
    };
    for (auto [c, letter] : ends)
        EXPECT_EQ(GetPYIndexChar(code(c)), std::string(1, letter)) << std::hex << c;
    // The 24 characters 0xD1A1..0xD1B8 are X through the table, which alone knows them.
    for (unsigned c = 0xD1A1; c <= 0xD1B8; ++c) {
        EXPECT_EQ(GetPYGBKChar(code(c)), "X") << std::hex << c;
        EXPECT_EQ(GetPYIndexChar(code(c)), "X") << std::hex << c;
    }
    // Level-1 characters are not in the table: the ranges decide them.
    EXPECT_EQ(GetPYGBKChar(code(0xC4BF)), " ");
}

TEST(Pinyin, LengthAndHalfCharacters) {
    // n double-byte characters give n bytes, whatever they are.
    std::string text;
    for (unsigned c = 0x8140; c < 0x8140 + 60; ++c)
        if ((c & 0xFF) != 0x7F) text += code(c);
    EXPECT_EQ(cConvert(text).size(), text.size() / 2);
    // A lead byte standing last has no trail byte: one blank.
    EXPECT_EQ(cConvert(G("目") + "\xC4"), "M ");
}

TEST(Pinyin, SupplementaryTableShape) {
    std::set<unsigned> seen;
    char previous = 'A';
    std::size_t characters = 0;
    for (std::string_view group : qk::search::initialsGroups()) {
        ASSERT_GE(group.size(), 3u);
        const char letter = group[0];
        EXPECT_NE(std::string_view("ABCDEFGHJKLMNOPQRSTUWXYZ").find(letter), std::string::npos);
        EXPECT_GE(letter, previous) << "letters in alphabetical order";
        previous = letter;
        ASSERT_EQ(group.size() % 2, 1u);
        for (std::size_t i = 1; i < group.size(); i += 2) {
            const unsigned c = static_cast<unsigned char>(group[i]) * 256u +
                               static_cast<unsigned char>(group[i + 1]);
            EXPECT_TRUE(seen.insert(c).second) << "twice: " << std::hex << c;
            ++characters;
        }
    }
    EXPECT_GT(characters, 13450u);
    EXPECT_EQ(seen.count(0xDFB9), 0u) << "吖 stays out";
    // Every GB2312 level-2 character but 吖 has its letter.
    for (unsigned lead = 0xD8; lead <= 0xF7; ++lead)
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const unsigned c = lead * 256 + trail;
            if (c == 0xDFB9 || c > 0xF7FE || (lead == 0xD7 && trail > 0xF9)) continue;
            EXPECT_EQ(seen.count(c), 1u) << std::hex << c;
        }
}

} // namespace
