/*
 * Tests the two checks that keep a stored relative name inside a target folder: isPlainRelative
 * judges the name alone, and resolveInside joins it to a root, turning backslashes into
 * separators, and fails with a reason when the name would leave the root.
 */
#include <gtest/gtest.h>

#include "shell/safe_path.h"

using namespace qk;

TEST(SafePath, RefusesNamesThatLeaveTheFolder) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"a.htm", true},
        {"x.files\\img\\b.gif", true},
        {"x.files/b.gif", true},
        {"\xC3\x5C.txt", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\\\server\\x", false},
        {"c:\\x", false},
        {"..\\x", false},
        {"a/../../x", false},
        {"a\\.\\b", false},
        {"a\x01b", false},
        {"a//b", false},
    };
    // Both slash kinds count as separators; empty, rooted, drive and double-backslash names, dot
    // parts, control bytes and empty parts are refused.
    for (const auto& c : cases)
        EXPECT_EQ(safepath::isPlainRelative(c.name), c.ok) << c.name;
}

TEST(SafePath, ResolvesInsideTheRoot) {
    auto p = safepath::resolveInside("/tmp/root", "x.files\\img\\b.gif");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->string(), "/tmp/root/x.files/img/b.gif");
    std::string why;
    EXPECT_FALSE(safepath::resolveInside("/tmp/root", "..\\..\\etc", &why));
    EXPECT_FALSE(why.empty());
}
