/*
 * Checks the INI reader and writer: case-insensitive names where the first section and key win,
 * quote and blank stripping, every line-end style, and GBK names whose trail bytes look like
 * syntax. It also checks writes that keep other lines, use CRLF, refuse unstorable names and never
 * lose unreadable data. Parameterised cases read one value through IniFile::parse with DEF as the
 * default.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

std::string G(const char* utf8) {
    return gbk::fromUtf8(utf8);
}

} // namespace

struct ReadCase {
    const char* name;
    std::string text;
    std::string section, key, expected;
};

// gtest prints a failing parameter through this, so only the case name is shown instead of raw
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesTheValueOrTheDefault) {
    const ReadCase& c = GetParam();
    // value looks up one key and returns the third argument when the section or key is absent.
    EXPECT_EQ(IniFile::parse(c.text).value(c.section, c.key, "DEF"), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Semantics, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[a]\r\nk=v\r\n", "a", "k", "v"},
        ReadCase{"missing key", "[a]\r\nk=v\r\n", "a", "x", "DEF"},
        ReadCase{"missing section", "[a]\r\nk=v\r\n", "b", "k", "DEF"},
        ReadCase{"key in another section", "[a]\r\nk=v\r\n[b]\r\nj=w\r\n", "b", "k", "DEF"},
        ReadCase{"section without case", "[Form7]\r\nTop=12\r\n", "FORM7", "top", "12"},
        ReadCase{"first section wins", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n", "a", "k", "1"},
        ReadCase{"key from a later duplicate section is not seen", "[a]\r\n[A]\r\nk=2\r\n", "a",
                 "k", "DEF"},
        ReadCase{"first key wins", "[a]\r\nk=1\r\nK=2\r\n", "a", "k", "1"},
        ReadCase{"blanks around names and values", "  [ a ]  \r\n  k  =  v w  \r\n", "a", "k",
                 "v w"},
        ReadCase{"double quotes removed", "[a]\r\nk=\"v w\"\r\n", "a", "k", "v w"},
        ReadCase{"single quotes removed", "[a]\r\nk='v'\r\n", "a", "k", "v"},
        ReadCase{"unmatched quote kept", "[a]\r\nk=\"v\r\n", "a", "k", "\"v"},
        ReadCase{"empty value is a value", "[a]\r\nk=\r\n", "a", "k", ""},
        ReadCase{"value holds '='", "[a]\r\nk=x=y\r\n", "a", "k", "x=y"},
        ReadCase{"LF line ends", "[a]\nk=v\n", "a", "k", "v"},
        ReadCase{"CR line ends", "[a]\rk=v\r", "a", "k", "v"},
        ReadCase{"no final line end", "[a]\r\nk=v", "a", "k", "v"},
        ReadCase{"UTF-8 mark before the first section", "\xEF\xBB\xBF[a]\r\nk=v\r\n", "a", "k",
                 "v"},
        ReadCase{"key before any section is not in a section", "k=v\r\n[a]\r\n", "a", "k", "DEF"},
        ReadCase{"line without '=' is skipped", "[a]\r\njunk\r\nk=v\r\n", "a", "k", "v"},
        ReadCase{"header without ']' is not a section", "[a\r\nk=v\r\n", "a", "k", "DEF"},
        ReadCase{"GBK names and value", G("[目录]\r\n名称=青柏\r\n"), G("目录"), G("名称"),
                 G("青柏")},
        // 癩 is B0 5D: its second byte looks like ']'.
        ReadCase{"GBK trail byte equal to ']'", G("[癩x]\r\nk=v\r\n"), G("癩x"), "k", "v"},
        ReadCase{"invalid GBK bytes load what they can", "\xFF\xFE\x80\r\n[a]\r\nk=\xFF\x81v\r\n",
                 "a", "k", "\xFF\x81v"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes an underscore; for example, first key wins gives first_key_wins.
        std::string n;
        for (char c : std::string(info.param.name))
            n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

TEST(IniFile, ListsSectionsAndTheirEntriesInFileOrder) {
    IniFile ini = IniFile::parse("[b]\r\nx=1\r\ny=2\r\nX=3\r\n[a]\r\n[B]\r\nz=9\r\n");
    // Names match without case, so [B] is the same section as [b] and is listed once in its first
    // spelling. section("B") gives only the first b block, and only the first of x and X.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(ini.section("B"), (std::vector<IniFile::Entry>{{"x", "1"}, {"y", "2"}}));
    EXPECT_TRUE(ini.section("a").empty());
    EXPECT_TRUE(ini.hasSection("A"));
    EXPECT_FALSE(ini.hasSection("c"));
}

TEST(IniFile, MissingFileGivesDefaultsAndIsNotCreatedByReadOrDelete) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "none.ini";
    EXPECT_EQ(readinifile(file, "a", "k", "dflt"), "dflt");
    // Delete and erase report false when nothing was removed, and like read they leave a missing
    // file uncreated.
    EXPECT_FALSE(deleteinifile(file, "a", "k"));
    EXPECT_FALSE(eraseinisection(file, "a"));
    EXPECT_FALSE(fs::exists(file));
    // load on a missing file gives an object whose exists() is false.
    EXPECT_FALSE(IniFile::load(file).exists());
}

TEST(IniFile, WritingCreatesFoldersAndUsesCrLf) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "x" / "y" / "s.ini";
    ASSERT_TRUE(writeinifile(file, "form7", "top", "10"));
    ASSERT_TRUE(writeinifile(file, "form7", "left", "20"));
    ASSERT_TRUE(writeinifile(file, "other", "k", G("值")));
    EXPECT_EQ(qktest::readBytes(file),
              "[form7]\r\ntop=10\r\nleft=20\r\n[other]\r\nk=" + G("值") + "\r\n");
    EXPECT_EQ(readinifile(file, "FORM7", "LEFT"), "20");
}

TEST(IniFile, OverwritingKeepsOtherLinesAndComments) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "s.ini";
    qktest::writeBytes(file, "; comment\n[a]\nk=old\nodd line\n\n[b]\nk=b\n");
    ASSERT_TRUE(writeinifile(file, "A", "K", "new"));
    ASSERT_TRUE(writeinifile(file, "a", "added", "1"));
    EXPECT_EQ(qktest::readBytes(file),
              "; comment\r\n[a]\r\nK=new\r\nodd line\r\nadded=1\r\n\r\n[b]\r\nk=b\r\n");
}

TEST(IniFile, DeletesKeysAndSections) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "s.ini";
    qktest::writeBytes(file, "[a]\r\nk=1\r\nj=2\r\n[b]\r\nk=3\r\n[c]\r\nx=4\r\n");
    EXPECT_TRUE(deleteinifile(file, "A", "K"));
    EXPECT_FALSE(deleteinifile(file, "a", "missing"));
    EXPECT_EQ(readinifile(file, "a", "k", "gone"), "gone");
    EXPECT_EQ(readinifile(file, "a", "j"), "2");
    EXPECT_EQ(readinifile(file, "b", "k"), "3");
    EXPECT_TRUE(eraseinisection(file, "b"));
    // Erasing a section removes its header and entries and leaves the neighbouring sections as
    // they were.
    EXPECT_EQ(qktest::readBytes(file), "[a]\r\nj=2\r\n[c]\r\nx=4\r\n");
}

TEST(IniFile, RefusesNamesThatCannotBeStoredAndFlattensLineBreaksInValues) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "s.ini";
    // Each name would change the file's structure: '=' in a key, ']' in a section, a line break,
    // an empty name or a leading '['. Nothing is written, not even the file.
    EXPECT_FALSE(writeinifile(file, "a", "k=x", "v"));
    EXPECT_FALSE(writeinifile(file, "a]", "k", "v"));
    EXPECT_FALSE(writeinifile(file, "a", "k\nx", "v"));
    EXPECT_FALSE(writeinifile(file, "", "k", "v"));
    EXPECT_FALSE(writeinifile(file, "a", "", "v"));
    EXPECT_FALSE(writeinifile(file, "a", "[k", "v"));
    EXPECT_FALSE(fs::exists(file));
    // A value cannot smuggle in a section or key of its own.
    ASSERT_TRUE(writeinifile(file, "a", "k", "v\r\n[b]\r\nevil=1"));
    EXPECT_EQ(readinifile(file, "b", "evil", "none"), "none");
    // Each CR and LF in a value becomes a blank, so the text stays on one line.
    EXPECT_EQ(readinifile(file, "a", "k"), "v  [b]  evil=1");
}

TEST(IniFile, GbkNamesWithTrailBytesThatLookLikeSyntaxRoundTrip) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "s.ini";
    const std::string sec = G("癩"), key = G("皘名"), value = G("癩|皘");
    ASSERT_TRUE(writeinifile(file, sec, key, value));
    EXPECT_EQ(readinifile(file, sec, key), value);
    ASSERT_TRUE(writeinifile(file, sec, key, "2"));
    // Writing again to the same key replaces its line rather than adding a second.
    EXPECT_EQ(IniFile::load(file).section(sec).size(), 1u);
}

TEST(IniFile, WriteNeverThrowsAndNeverReplacesWhatItCannotRead) {
    qktest::TempDir dir;
    // The target is a folder: nothing can be written and nothing is lost.
    fs::path asDir = dir.path() / "dir.ini";
    fs::create_directories(asDir / "inside");
    EXPECT_FALSE(writeinifile(asDir, "a", "k", "v"));
    EXPECT_TRUE(fs::is_directory(asDir / "inside"));
    // The folder cannot be made: a file stands where it should be.
    qktest::writeBytes(dir.path() / "plain", "x");
    EXPECT_FALSE(writeinifile(dir.path() / "plain" / "s.ini", "a", "k", "v"));
    EXPECT_EQ(qktest::readBytes(dir.path() / "plain"), "x");
}

TEST(IniFile, InvalidBytesSurviveARewrite) {
    qktest::TempDir dir;
    fs::path file = dir.path() / "s.ini";
    const std::string junk = "\xFF\xFE\x81\r\n";
    qktest::writeBytes(file, junk + "[a]\r\nk=\x80\xFF\r\n");
    ASSERT_TRUE(writeinifile(file, "a", "j", "1"));
    // Lines that cannot be decoded are copied back byte for byte; only the new key is added.
    EXPECT_EQ(qktest::readBytes(file), junk + "[a]\r\nk=\x80\xFF\r\nj=1\r\n");
}
