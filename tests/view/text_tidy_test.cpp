/*
 * Tests datazl on text with \r\n line ends. The first line is a title kept on its own line with
 * its spaces removed. A body line ending in Chinese text or a comma joins the next line, while a
 * line ending in a full stop or ASCII keeps its break. Runs of empty lines shrink, and spaces
 * inside Chinese text are removed.
 */
#include <gtest/gtest.h>

#include "view/gbk_literal.h"
#include "view/text_tidy.h"

using namespace qk::view;

TEST(Datazl, JoinsAndKeepsBreaks) {
    struct Case {
        const char* in;
        const char* out;
        const char* why;
    } cases[] = {
        {"标题\r\n这是第一行\r\n第二行结束。\r\n下一段", "标题\r\n这是第一行第二行结束。\r\n下一段",
         "a line ending in Chinese joins; one ending in a full stop keeps its break"},
        {"标题\r\n甲，\r\n乙。", "标题\r\n甲，乙。", "full-width comma is Chinese text"},
        {"标题\r\n甲,\r\n乙。", "标题\r\n甲,乙。", "ASCII comma joins too"},
        {"标题\r\n结束。\r\n\r\n\r\n\r\n下一段", "标题\r\n结束。\r\n\r\n下一段",
         "empty lines collapse to one"},
        {"标题\r\n文字\r\n\r\n下一段", "标题\r\n文字\r\n下一段",
         "an empty line after Chinese text leaves one break"},
        {"标题\r\n中 文 字。", "标题\r\n中文字。", "spaces inside Chinese text disappear"},
        {"标题\r\n文字\r\n 新段落", "标题\r\n文字\r\n新段落",
         "a joined line starting with a space starts a new paragraph"},
        {"  \r\n 标 题 \r\n正文。", "标题\r\n正文。", "the title line loses its spaces"},
        {"标题\r\nabc\r\ndef", "标题\r\nabc\r\ndef", "a line ending in ASCII keeps its break"},
    };
    // Both sides pass through G, so input and expected output are compared in the same encoding.
    // The why text names the rule a failing case breaks.
    for (const auto& c : cases)
        EXPECT_EQ(datazl(G(c.in)), G(c.out)) << c.why;
}
