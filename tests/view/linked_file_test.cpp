/*
 * Tests how a file link's target becomes a located file and an action. getexistsfile searches the
 * program folder and a named data subfolder. fileLinkAction and runExternalFileAction choose
 * between playing media, opening a document, confirming a program and reporting the file missing.
 * splitFileTarget separates the file name, the marker and the parameters. The fixture builds a
 * program folder holding a top-level file, media and an executable script under data, and a file
 * under sub.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/gbk_literal.h"
#include "view/links/linked_file.h"

using namespace qk::view;
namespace fs = std::filesystem;

class LinkedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        lookup.programFolder = dir.path() / "prog";
        lookup.currentFolder = dir.path() / "cwd";
        qktest::writeBytes(lookup.programFolder / "top.txt", "t");
        qktest::writeBytes(lookup.programFolder / "data" / "film.avi", "v");
        qktest::writeBytes(lookup.programFolder / "sub" / "deep.pdf", "p");
        qktest::writeBytes(lookup.programFolder / "data" / "tool.sh", "#!/bin/sh\n");
        // The owner execute bit is what makes the script count as a program that needs
        // confirmation.
        fs::permissions(lookup.programFolder / "data" / "tool.sh", fs::perms::owner_exec,
                        fs::perm_options::add);
    }
    qktest::TempDir dir;
    FileLookup lookup;
    std::string prog() const { return lookup.programFolder.string(); }
};

TEST_F(LinkedFiles, Getexistsfile) {
    // Web addresses pass through unchanged, and an absolute path that exists is kept as it is.
    EXPECT_EQ(getexistsfile("http://www.example.test/a", "data", lookup),
              "http://www.example.test/a");
    const std::string abs = prog() + "/top.txt";
    EXPECT_EQ(getexistsfile(abs, "data", lookup), abs);
    // A Windows path is reduced to its file name and found in the program folder. A bare name is
    // found in the data subfolder, and a backslash-relative path is found under the program
    // folder.
    EXPECT_EQ(getexistsfile("C:\\books\\top.txt", "data", lookup), prog() + "/top.txt");
    EXPECT_EQ(getexistsfile("film.avi", "data", lookup), prog() + "/data/film.avi");
    EXPECT_EQ(getexistsfile("sub\\deep.pdf", "data", lookup), prog() + "/sub/deep.pdf");
    // Not found: the path itself, made absolute with the current folder.
    EXPECT_EQ(getexistsfile("none\\x.doc", "data", lookup),
              lookup.currentFolder.string() + "/none/x.doc");
    // An absolute path that is not found stays as written, with no current-folder prefix.
    EXPECT_EQ(getexistsfile("/abs/none.doc", "data", lookup), "/abs/none.doc");
}

TEST_F(LinkedFiles, FileLinkActions) {
    // Media with a "##" marker gets Play, while the same media with no marker gets Open. The third
    // argument is the parameter text.
    auto a = fileLinkAction("film.avi", "##3", "3", lookup);
    EXPECT_EQ(a.kind, FileAction::Kind::Play);
    a = fileLinkAction("film.avi", "", "", lookup);
    EXPECT_EQ(a.kind, FileAction::Kind::Open);
    EXPECT_EQ(a.path, lookup.programFolder / "data" / "film.avi");
    a = fileLinkAction("top.txt", "/gjz", "", lookup);
    EXPECT_EQ(a.kind, FileAction::Kind::Open); // not media: opened, not played
    a = fileLinkAction("tool.sh", "##", "-v --x", lookup);
    EXPECT_EQ(a.kind, FileAction::Kind::ConfirmProgram);
    // The parameter text is split on spaces into separate arguments.
    EXPECT_EQ(a.parameters, (std::vector<std::string>{"-v", "--x"}));
    a = fileLinkAction("missing.doc", "", "", lookup);
    EXPECT_EQ(a.kind, FileAction::Kind::Missing);
    // The missing-file message names the absolute path built from the current folder and joins its
    // two parts with "\r".
    EXPECT_EQ(a.message, G("不存在文件 ") + lookup.currentFolder.string() + "/missing.doc\r" +
                             G("或不存在打开程序"));
}

TEST_F(LinkedFiles, SplitFileTarget) {
    // Surrounding blanks are trimmed. The marker is "##" or "%%" plus the character after it, and
    // the parameters are everything after the two signs.
    auto t = splitFileTarget(" a b.exe ##-x 1");
    EXPECT_EQ(t.file, "a b.exe");
    EXPECT_EQ(t.marker, "##-");
    EXPECT_EQ(t.parameters, "-x 1");
    t = splitFileTarget("song.mp3%%3");
    EXPECT_EQ(t.marker, "%%3");
    EXPECT_EQ(t.file, "song.mp3");
    EXPECT_EQ(splitFileTarget("plain.doc").marker, "");
}

TEST(MediaKinds, Extensions) {
    // Extension checks ignore case and look only at the last extension.
    EXPECT_TRUE(isPlayableMedia("a/B.MP3"));
    EXPECT_TRUE(isPlayableMedia("x.rmvb"));
    EXPECT_FALSE(isPlayableMedia("x.mp4.txt"));
    EXPECT_TRUE(isPlayableVideo("x.wmv"));
    EXPECT_FALSE(isPlayableVideo("x.mp3"));
}

TEST_F(LinkedFiles, RunExternalFile) {
    // runExternalFileAction returns nullopt when the file is not found, whereas fileLinkAction
    // returns a Missing action.
    auto a = runExternalFileAction("film.avi", lookup);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, FileAction::Kind::Play);
    a = runExternalFileAction("tool.sh", lookup);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, FileAction::Kind::ConfirmProgram);
    a = runExternalFileAction("top.txt", lookup);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, FileAction::Kind::Open);
    EXPECT_FALSE(runExternalFileAction("nothing.doc", lookup));
    EXPECT_EQ(runExternalFailedMessage("/x"), G("打开外部程序：/x出错!"));
}
