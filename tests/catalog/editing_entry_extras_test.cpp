// What the property panel keeps beside the record: program link, music and web address per
// entry, in one INI file per book.
#include <gtest/gtest.h>
#include <string>

#include "catalog/editing/entry_extras_file.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "temp_env.h"

namespace {

using qk::catalog::EntryExtras;

TEST(EntryExtrasFile, KeptPerEntryAndReadBack) {
    qktest::TempEnv env;
    const auto file = qk::catalog::entryExtrasFile(env.root() / "book");
    EXPECT_EQ(file, env.root() / "book" / "db" / "mlextras.ini");

    // Nothing stored yet: empty texts, and clearing an unknown entry writes no file.
    EXPECT_TRUE(qk::catalog::readEntryExtras(file, "{a}").programLink.empty());
    EXPECT_TRUE(qk::catalog::writeEntryExtras(file, "{a}", {}));
    EXPECT_FALSE(std::filesystem::exists(file));

    EntryExtras a;
    a.programLink = qk::gbk::fromUtf8("/opt/程序/run");
    a.musicFile = "/home/u/song.mid";
    a.webAddress = "http://127.0.0.1/a.htm?x=1";
    a.linkedFile = "/ignored"; // kept by the entry's .out file, not here
    EntryExtras b;
    b.musicFile = "www.example.invalid/b.mp3";
    ASSERT_TRUE(qk::catalog::writeEntryExtras(file, "{a}", a));
    ASSERT_TRUE(qk::catalog::writeEntryExtras(file, "{b}", b));

    const EntryExtras ra = qk::catalog::readEntryExtras(file, "{a}");
    EXPECT_EQ(ra.programLink, a.programLink);
    EXPECT_EQ(ra.musicFile, a.musicFile);
    EXPECT_EQ(ra.webAddress, a.webAddress);
    EXPECT_TRUE(ra.linkedFile.empty());
    const EntryExtras rb = qk::catalog::readEntryExtras(file, "{b}");
    EXPECT_EQ(rb.musicFile, b.musicFile);
    EXPECT_TRUE(rb.programLink.empty());

    // Emptied texts go; an entry left with none loses its section, the other entry stays.
    a.musicFile.clear();
    ASSERT_TRUE(qk::catalog::writeEntryExtras(file, "{a}", a));
    EXPECT_TRUE(qk::catalog::readEntryExtras(file, "{a}").musicFile.empty());
    EXPECT_EQ(qk::catalog::readEntryExtras(file, "{a}").programLink, a.programLink);
    ASSERT_TRUE(qk::catalog::writeEntryExtras(file, "{a}", {}));
    std::string text;
    ASSERT_TRUE(qk::fileutil::readFile(file, text));
    EXPECT_EQ(text.find("{a}"), std::string::npos);
    EXPECT_EQ(qk::catalog::readEntryExtras(file, "{b}").musicFile, b.musicFile);
}

TEST(EntryExtrasFile, EntryWithoutIdIsRefused) {
    qktest::TempEnv env;
    const auto file = qk::catalog::entryExtrasFile(env.root());
    EntryExtras e;
    e.programLink = "x";
    EXPECT_FALSE(qk::catalog::writeEntryExtras(file, "", e));
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
