/*
 * Tests parsing the program's command line, whether it arrives as one raw line, an argv array or
 * separate words. The book link is taken from between linkbook and bendb, and the start entry from
 * between gomls and goend. Also tests the window class name built from a path.
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"

using namespace qk;

// One raw line with its expected results; the has flags tell an absent value from an empty one.
struct CommandLineCase {
    const char* raw;
    bool hasLink;
    const char* link;
    bool hasEntry;
    const char* entry;
};

// Lets googletest print a failing case as its raw line.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.raw;
}

class RawCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(RawCommandLine, FindsTheLinkedBookAndTheStartEntry) {
    const auto& c = GetParam();
    // The program path given as the second argument is matched at the start of the raw line and
    // skipped before the words are looked for.
    CommandLine cl = parseCommandLine(c.raw, "C:\\Program Files\\QK\\qkbook.exe");
    EXPECT_EQ(cl.hasLinkedBook, c.hasLink) << c.raw;
    EXPECT_EQ(cl.linkedBook, c.link) << c.raw;
    EXPECT_EQ(cl.hasStartEntry, c.hasEntry) << c.raw;
    EXPECT_EQ(cl.startEntry, c.entry) << c.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Words, RawCommandLine,
    ::testing::Values(
        CommandLineCase{"\"C:\\Program Files\\QK\\qkbook.exe\" linkbookABCbendb gomls12goend", true,
                        "ABC", true, "12"},
        // One pair of quotes around the arguments is removed first.
        CommandLineCase{"\"C:\\Program Files\\QK\\qkbook.exe\" \"linkbookABCbendb gomls12goend\"",
                        true, "ABC", true, "12"},
        // The program path is found without case.
        CommandLineCase{"c:\\program files\\qk\\QKBOOK.EXE linkbookhttp://h/b/bendb", true,
                        "http://h/b/", false, ""},
        // A missing end word takes the rest.
        CommandLineCase{"C:\\Program Files\\QK\\qkbook.exe gomls7", false, "", true, "7"},
        CommandLineCase{"C:\\Program Files\\QK\\qkbook.exe linkbookABC", true, "ABC", false, ""},
        // The words are lower case and case-sensitive.
        CommandLineCase{"C:\\Program Files\\QK\\qkbook.exe LINKBOOKABCBENDB", false, "", false, ""},
        CommandLineCase{"  C:\\Program Files\\QK\\qkbook.exe   ", false, "", false, ""},
        // Nothing before the words but the program.
        CommandLineCase{"C:\\Program Files\\QK\\qkbook.exe gomls12goend linkbookXbendb", true, "X",
                        true, "12"},
        // The end word is looked for after the start word only.
        CommandLineCase{"C:\\Program Files\\QK\\qkbook.exe bendb linkbookABCbendb", true, "ABC",
                        false, ""}));

TEST(CommandLine, UnknownProgramPathSkipsTheFirstWord) {
    // When the program path does not match the line's start, the first word, quoted or not, is
    // skipped instead.
    CommandLine a =
        parseCommandLine("\"/opt/other place/qkbook\" linkbookABCbendb", "/usr/bin/qkbook");
    EXPECT_EQ(a.linkedBook, "ABC");
    // With an empty program path the first word is skipped as well.
    CommandLine b = parseCommandLine("qkbook gomls5goend", "");
    EXPECT_EQ(b.startEntry, "5");
}

TEST(CommandLine, ArgvIsJoinedWithBlanks) {
    const char* argv[] = {"/usr/bin/qkbook", "linkbookABCbendb", "gomls12goend"};
    // The words after argv[0] are joined with blanks and parsed as one line.
    CommandLine cl = parseArgv(3, argv);
    EXPECT_EQ(cl.linkedBook, "ABC");
    EXPECT_EQ(cl.startEntry, "12");

    // Separate words as a shell passes them.
    CommandLine sep =
        parseArgs({"linkbook", "http://127.0.0.1:8080/book/", "bendb", "gomls", "3", "goend"});
    EXPECT_EQ(sep.linkedBook, "http://127.0.0.1:8080/book/");
    EXPECT_EQ(sep.startEntry, "3");

    // One quoted argument holding both words has its quotes removed, as a raw line's would.
    CommandLine quoted = parseArgs({"\"linkbookABCbendb gomls12goend\""});
    EXPECT_EQ(quoted.linkedBook, "ABC");
    EXPECT_EQ(quoted.startEntry, "12");

    // argc 1 holds the program alone, so neither value is found.
    CommandLine none = parseArgv(1, argv);
    EXPECT_FALSE(none.hasLinkedBook || none.hasStartEntry);
}

TEST(CommandLine, WindowClassNameKeepsTheLast63CharactersOfLongPaths) {
    const struct {
        std::size_t length;
        std::size_t expected;
    } cases[] = {{10, 10}, {63, 63}, {64, 63}, {70, 63}};
    for (const auto& c : cases) {
        // The path cycles through the letters, so a cut at the wrong place shows up in the
        // comparison.
        std::string path;
        for (std::size_t i = 0; i < c.length; ++i)
            path += static_cast<char>('a' + i % 26);
        std::string name = windowClassName(path);
        EXPECT_EQ(name.size(), c.expected) << c.length;
        // Paths of up to 63 characters are kept whole, and longer ones lose their start, so a
        // 70-character path keeps its last 63.
        EXPECT_EQ(name, path.substr(path.size() - c.expected)) << c.length;
    }
}
