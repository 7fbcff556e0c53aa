// Damaged or hostile RTF must never crash, hang or blow up memory.
#include <gtest/gtest.h>

#include <random>

#include "rtf_test_support.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"

using namespace qk::rtf;

namespace {

// A named damaged input and the plain text still expected from it; an empty text means nothing is
// recovered.
struct MalformedCase {
    const char* name;
    std::string rtf;
    std::string text; // what should still be recovered
};

// Each case breaks one part of the syntax, and its text shows the recovery rule: text before a
// cut-off control word is kept, non-hex characters after \' stay as text, a \bin count larger than
// the input swallows the rest, and a negative one is ignored.
std::vector<MalformedCase> malformedCases() {
    return {
        {"unclosed_root", "{\\rtf1 abc", "abc"},
        {"unclosed_groups", "{\\rtf1 a{\\b b{\\i c", "abc"},
        {"extra_closing_braces", "{\\rtf1 a}}}}", "a"},
        {"backslash_at_end", "{\\rtf1 a\\", "a"},
        {"hex_cut_short", "{\\rtf1 a\\'", "a"},
        {"hex_one_digit", "{\\rtf1 a\\'4", "a"},
        {"hex_not_hex", "{\\rtf1 a\\'zzb}", "azzb"},
        {"huge_parameter", "{\\rtf1\\fs99999999999999999999 a\\li-99999999999999 b}", "ab"},
        {"huge_bin", "{\\rtf1 a\\bin999999999999 bcdef}", "a"},
        {"negative_bin", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"very_long_word", "{\\rtf1 a\\" + std::string(10000, 'x') + " b}", "ab"},
        {"color_index_out_of_range", "{\\rtf1{\\colortbl;\\red1;}\\cf99 a\\cf-1 b\\highlight7 c}",
         "abc"},
        {"font_index_unknown", "{\\rtf1{\\fonttbl{\\f0 A;}}\\f99 a\\f-3 b}", "ab"},
        {"font_table_unterminated", "{\\rtf1{\\fonttbl{\\f0\\fcharset134 A", ""},
        {"color_table_garbage", "{\\rtf1{\\colortbl\\red999\\green-4\\blue;x;;}a}", "a"},
        {"lone_low_surrogate", "{\\rtf1\\u-8704?a}",
         "\xef\xbf\xbd"
         "a"},
        {"lone_high_surrogate", "{\\rtf1\\u-10179?a\\u20013?}", "a\xef\xbf\xbd\xe4\xb8\xad"},
        {"unicode_out_of_range", "{\\rtf1\\u99999999?a}",
         "\xef\xbf\xbd"
         "a"},
        {"uc_huge", "{\\rtf1\\uc999999\\u20013 abcdefghijklmnopqrstuvwxyz}", "中qrstuvwxyz"},
        {"invalid_gbk_bytes", "{\\rtf1\\ansi\\ansicpg936 \\'ff\\'ff\\'81}", "???"},
        {"unknown_codepage", "{\\rtf1\\ansi\\ansicpg77777 a\\'e9}", "a?"},
        {"nul_bytes", std::string("{\\rtf1 a\0b\\'00c}", 16), "abc"},
        {"star_without_word", "{\\rtf1 a{\\* b}c}", "a bc"},
        {"nested_destinations", "{\\rtf1{\\fonttbl{\\colortbl;\\red1;}{\\f0 A;}}x}", "x"},
    };
}

} // namespace

TEST(RtfMalformed, TableOfDamagedInputs) {
    for (const MalformedCase& c : malformedCases()) {
        SCOPED_TRACE(c.name);
        Document doc;
        // Every case must read without error, whatever it recovers.
        ASSERT_TRUE(readRtf(c.rtf, doc).ok());
        EXPECT_EQ(plainText(doc), c.text);
        // Whatever was read can be written and read again.
        Document again;
        // The recovered document must also survive a write and a second read unchanged.
        ASSERT_TRUE(readRtf(writeRtf(doc), again).ok());
        EXPECT_EQ(again, doc);
    }
}

TEST(RtfMalformed, DeepNestingIsBounded) {
    // A million open groups: no stack overflow, no million-fold state copies.
    std::string rtf =
        "{\\rtf1 a" + std::string(1000000, '{') + "deep" + std::string(1000000, '}') + "b}";
    Document doc;
    ASSERT_TRUE(readRtf(rtf, doc).ok());
    // Text beyond the depth limit is dropped; the text around it survives.
    EXPECT_EQ(plainText(doc), "ab");

    // At 100 levels the bold and its text are still read, so this depth is under the cap.
    std::string moderate =
        "{\\rtf1 " + std::string(100, '{') + "\\b x" + std::string(100, '}') + "y}";
    // doc is reused; the plain text being exactly "xy" shows readRtf replaces what an earlier read
    // left.
    ASSERT_TRUE(readRtf(moderate, doc).ok());
    EXPECT_EQ(plainText(doc), "xy");
}

TEST(RtfMalformed, EveryTruncationOfAValidFileReads) {
    // The source mixes two fonts, non-ASCII text, a tab, a line break, a centred paragraph and a
    // coloured bold run, so the cuts fall inside many different constructs.
    Document source{{{"宋体", 134}, {"Arial", 0}},
                    {rtftest::para({rtftest::run("中文€😀 text\ttab\nline")}),
                     rtftest::para({rtftest::run("第二段")}, ParagraphFormat{Align::Center})},
                    "Haslink??link!!x!@001y!!end??"};
    source.paragraphs[0].runs.push_back(rtftest::run("粗体", rtftest::boldFormat()));
    source.paragraphs[0].runs[1].format.color = Color{3, 3, 253};
    std::string rtf = writeRtf(source);
    // Every prefix from empty to full length is read; the status is ignored because only a crash
    // or hang fails this test.
    for (std::size_t cut = 0; cut <= rtf.size(); ++cut) {
        Document doc;
        readRtf(std::string_view(rtf).substr(0, cut), doc);
    }
}

TEST(RtfMalformed, RandomBytesAndMutationsNeverCrash) {
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(4242);
    const std::string alphabet = "{}\\'*;0123456789abcdefuxbilnprt -\xd6\xd0\r\n?";
    for (int i = 0; i < 3000; ++i) {
        std::string s = "{\\rtf1";
        // Each input has 0 to 399 bytes after the header.
        std::size_t len = rng() % 400;
        for (std::size_t k = 0; k < len; ++k)
            s += (rng() % 3 == 0) ? static_cast<char>(rng() % 256)
                                  : alphabet[rng() % alphabet.size()];
        Document doc;
        ASSERT_TRUE(readRtf(s, doc).ok());
    }
    // Byte flips in a real file.
    std::string base = rtftest::readFile(rtftest::dataPath("lo_styles_fodt.rtf"));
    ASSERT_FALSE(base.empty());
    for (int i = 0; i < 300; ++i) {
        std::string s = base;
        for (int flips = 0; flips < 8; ++flips)
            s[5 + rng() % (s.size() - 5)] = alphabet[rng() % alphabet.size()];
        Document doc;
        // The status is not checked: a damaged real file may fail to read, but must not crash.
        readRtf(s, doc);
    }
}
