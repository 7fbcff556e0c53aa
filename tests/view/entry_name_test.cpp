/*
 * Checks the entry-name helpers on GBK text, with literals converted by G. getmlstr cuts text at
 * the first sentence end, line break or run of spaces, and falls back to a default name when
 * nothing is left. zlmldata drops whitespace and a trailing half character. getmlstr1 takes a name
 * from a path, or from a file's first non-blank line.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/entry_name.h"
#include "view/gbk_literal.h"

using namespace qk::view;

TEST(EntryName, GetmlstrCases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"第一章。正文", "第一章"},
        {"Hello world; more", "Hello world"},
        {"", "未命名"},
        {"   ", "未命名"},
        {"标题！后面", "标题"},
        {"问句？后面", "问句"},
        {"分号；后面", "分号"},
        {"line one\r\nline two", "line one"},
        {"name    rest of text", "name"},
        {"  padded  ", "padded"},
        {"。", "未命名"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getmlstr(G(c.in)), G(c.out)) << c.in;
}

// Each G("字") is two bytes, so 200 of them make 400 bytes. The cut at 250 falls on a character
// boundary, but with a leading 'a' the nearest boundary is at 249.
TEST(EntryName, GetmlstrCutsAt250BytesWithoutSplittingACharacter) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += G("字");
    std::string name = getmlstr(text);
    EXPECT_EQ(name.size(), 250u);
    std::string odd = "a" + text;
    EXPECT_EQ(getmlstr(odd).size(), 249u); // 'a' + 124 characters
}

TEST(EntryName, Zlmldata) {
    EXPECT_EQ(zlmldata(" a\r\nb "), "ab");
    // The extra trailing byte does not form a whole character with anything, so it is dropped.
    std::string dangling = G("中") + "\xD6";
    EXPECT_EQ(zlmldata(dangling), G("中"));
}

TEST(EntryName, Getmlstr1FromPath) {
    EXPECT_EQ(getmlstr1("C:\\docs\\Report.final.txt"), "Report.final");
    EXPECT_EQ(getmlstr1("/home/u/" + G("文件") + ".doc"), G("文件"));
    EXPECT_EQ(getmlstr1("noext"), "noext");
    qktest::TempDir dir;
    auto p = dir.path() / "t.txt";
    qktest::writeBytes(p, "\r\n  \r\n" + G("第一行标题") + "\r\nbody");
    // When the second argument is true, the name comes from the first non-blank line of the file.
    // When it is false, the name is the file name without its extension.
    EXPECT_EQ(getmlstr1(p.string(), true), G("第一行标题"));
    EXPECT_EQ(getmlstr1(p.string(), false), "t");
}
