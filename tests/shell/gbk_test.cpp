/*
 * Checks the GBK helpers: conversion to and from UTF-8 with ? for bad bytes, and case change and
 * trimming. It also checks cutting and searching that respect double-byte characters, and
 * byte-wise comparison.
 */
#include <gtest/gtest.h>

#include "shell/gbk.h"

using namespace qk;

namespace {
// "中文" in GBK, and a character whose second byte is '\' (0x5C): "\xC3\x5C".
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";
const std::string kTrailBackslash = "\xC3\x5C";
} // namespace

TEST(Gbk, RoundTripsThroughUtf8) {
    EXPECT_EQ(gbk::toUtf8(kZhongWen), "中文");
    EXPECT_EQ(gbk::fromUtf8("中文abc"), kZhongWen + "abc");
    EXPECT_EQ(gbk::fromUtf8(gbk::toUtf8(kTrailBackslash)), kTrailBackslash);
}

TEST(Gbk, InvalidInputBecomesQuestionMarks) {
    // 0xFF cannot start a GBK character, and a lone 0xC3 is cut-off UTF-8, so each becomes one
    // question mark.
    EXPECT_EQ(gbk::toUtf8("a\xFF"), "a?");
    EXPECT_EQ(gbk::fromUtf8("b\xC3"), "b?");
}

TEST(Gbk, CaseChangeLeavesTrailBytesAlone) {
    const std::string mixed = "ab" + std::string("\xB0\x61") + "Z"; // 0x61 is a trail byte
    // The 0x61 after the lead byte 0xB0 belongs to that character, so upper leaves it; only the
    // ASCII letters change.
    EXPECT_EQ(gbk::upper(mixed), "AB\xB0\x61Z");
    EXPECT_EQ(gbk::lower("AB\xB0\x41Z"), "ab\xB0\x41z");
}

TEST(Gbk, TrimRemovesControlAndBlank) {
    EXPECT_EQ(gbk::trim(" \t\r\nab c \r\n"), "ab c");
    EXPECT_EQ(gbk::trim(""), "");
    EXPECT_EQ(gbk::trimLeft("  x "), "x ");
    EXPECT_EQ(gbk::trimRight("  x "), "  x");
}

TEST(Gbk, CutNeverSplitsADoubleByteCharacter) {
    const std::string s = "a" + kZhongWen; // 5 bytes
    struct Case {
        std::size_t limit;
        std::string expected;
    } cases[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a\xD6\xD0"}, {4, "a\xD6\xD0"}, {5, s}, {9, s}};
    for (const auto& c : cases)
        EXPECT_EQ(gbk::cut(s, c.limit), c.expected) << c.limit;
}

TEST(Gbk, FindMatchesOnlyOnCharacterBoundaries) {
    // "\xC3\x5C" holds '\' as its trail byte: a search for '\' must not hit it.
    const std::string hay = kTrailBackslash + "x\\y";
    // Index 3 is the real backslash after the two-byte character and x; starting at 4 passes it.
    EXPECT_EQ(gbk::find(hay, "\\"), 3u);
    EXPECT_EQ(gbk::find(hay, "\\", 4), std::string::npos);
    // AB appears at byte 1 only by straddling a trail byte, so it is no match.
    EXPECT_EQ(gbk::find("\xB0\x41\x42", "AB"), std::string::npos);
    EXPECT_EQ(gbk::findNoCase("xHTTP://ml-", "http://ML-"), 1u);
    EXPECT_EQ(gbk::replaceAll(hay + "\\", "\\", "/"), kTrailBackslash + "x/y/");
}

TEST(Gbk, CompareIsBytewise) {
    EXPECT_LT(gbk::compare("\xB0\xA1", "\xB0\xA2"), 0);
    EXPECT_GT(gbk::compare("b", "a"), 0);
    EXPECT_LT(gbk::compare("a", "ab"), 0);
    EXPECT_EQ(gbk::compare("x", "x"), 0);
}
