/*
 * Tests looksLikeUtf8, and plainTextAsGbk, which converts text to GBK only when it is valid UTF-8
 * and otherwise returns it unchanged.
 */
#include "shell/text_encoding.h"

#include <gtest/gtest.h>

#include "shell/gbk.h"

namespace qk::textenc {
namespace {

// Pure ASCII does not count as UTF-8; cut, overlong and surrogate sequences fail, while a valid
// four-byte sequence passes.
TEST(TextEncoding, RecognisesUtf8OnlyWhenEveryWideByteFits) {
    const struct {
        const char* name;
        std::string text;
        bool utf8;
    } cases[] = {
        {"ascii only", "plain text\r\n", false},
        {"utf8 chinese and dash", "第一行—x", true},
        {"gbk chinese", gbk::fromUtf8("第一行正文"), false},
        {"cut sequence", std::string("ab\xE4\xBD"), false},
        {"overlong slash", std::string("\xC0\xAF"), false},
        {"surrogate", std::string("\xED\xA0\x80"), false},
        {"four bytes", std::string("\xF0\x9F\x98\x80"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looksLikeUtf8(c.text), c.utf8);
    }
}

TEST(TextEncoding, PlainTextBecomesGbkAndGbkStaysAsItIs) {
    const std::string gbkText = gbk::fromUtf8("第一行—正文");
    EXPECT_EQ(plainTextAsGbk("第一行—正文"), gbkText);
    // A leading UTF-8 byte order mark is dropped before conversion.
    EXPECT_EQ(plainTextAsGbk("\xEF\xBB\xBF第一行—正文"), gbkText);
    EXPECT_EQ(plainTextAsGbk(gbkText), gbkText);
    // ASCII-only text is not seen as UTF-8, so it comes back as it is.
    EXPECT_EQ(plainTextAsGbk("abc"), "abc");
}

} // namespace
} // namespace qk::textenc
