/*
 * Checks the fast RTF text extraction used for search against the full RTF reader, comparing only
 * the non-blank bytes of both results. Also checks that documents in other code pages are declined
 * and left to the full reader.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "search/rtf_text.h"
#include "search_test_support.h"
#include "view/rtf/plain_text.h"
#include "view/rtf/text_content.h"

namespace {

using searchtest::G;

// Words only: the two readers may place blanks and line ends differently.
std::string words(const std::string& s) {
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ') out += c;
    return out;
}

std::string fullReader(const std::string& rtf) {
    // Loads the whole document with the full reader and flattens it to plain text.
    return qk::rtf::documentToPlainText(qk::rtf::loadTextContent(rtf, 0));
}

TEST(RtfSearchText, ReadsWhatTheRtfReaderReads) {
    const std::string cases[] = {
        searchtest::rtfOf(G("第一行\n长江 Alpha")),
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator x;}\\f0 a\\'d6\\'d0b\\par "
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}\\tab \\u27700?c\\{d\\}}",
        "{\\rtf1{\\pict\\pngblip 89504e47}text{\\*\\bkmkstart k}after\\line end}",
    };
    for (const std::string& rtf : cases) {
        auto fast = qk::search::rtfSearchText(rtf);
        ASSERT_TRUE(fast) << rtf;
        EXPECT_EQ(words(*fast), words(fullReader(rtf))) << rtf;
    }
    // The files LibreOffice writes.
    for (const auto& e : std::filesystem::directory_iterator(QKBOOK_TEST_DATA_DIR "/rtf")) {
        if (e.path().extension() != ".rtf") continue;
        std::string rtf;
        ASSERT_TRUE(qk::fileutil::readFile(e.path(), rtf));
        // For these files the fast reader may decline, and only the text it does give must agree.
        if (auto fast = qk::search::rtfSearchText(rtf)) {
            EXPECT_EQ(words(*fast), words(fullReader(rtf))) << e.path();
        }
    }
}

TEST(RtfSearchText, OtherCodePagesGoToTheRtfReader) {
    // \'e9 in a Western font is é, not half of a GBK character.
    EXPECT_FALSE(qk::search::rtfSearchText(
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\froman\\fcharset0 Times;}}\\f0 caf\\'e9}"));
    // Declining is an empty result, which leaves the document to the full reader.
    EXPECT_FALSE(qk::search::rtfSearchText("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}"));
}

} // namespace
