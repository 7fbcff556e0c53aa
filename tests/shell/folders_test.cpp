/*
 * Checks the folder layout: where the program, home, settings, temp and per-book data folders go,
 * and how reader mode and per-book settings change them. It also checks which names are refused
 * and the rules for the home, data and private temp folders. A fixture points TMPDIR at its own
 * folder, builds a FolderSet with blini for an empty program file, and restores TMPDIR afterwards,
 * so each fixture test starts from that mapped set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/book_id.h"
#include "shell/delphi_time.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    // Only the permission bits are kept, and lstat reports on a symlink itself rather than on its
    // target.
    return st.st_mode & 0777;
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture lives under /tmp; another folder plays the system temp folder.
        const char* old = std::getenv("TMPDIR");
        // The previous TMPDIR is kept so TearDown can restore it; an empty string stands for
        // unset.
        oldTmp_ = old ? old : "";
        ::setenv("TMPDIR", (env_.root() / "systmp").c_str(), 1);
        program_ = env_.root() / "opt" / "qkbook";
        fs::create_directories(program_.parent_path());
        // An empty file stands at the program path, whose parent becomes programDir.
        qktest::writeBytes(program_, "");
        ASSERT_TRUE(blini(program_, folders_).ok());
    }
    void TearDown() override {
        if (oldTmp_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    }
    qktest::TempEnv env_;
    std::string oldTmp_;
    fs::path program_;
    FolderSet folders_;
};

} // namespace

TEST_F(Folders, BliniMapsTheFolderSetAndCreatesTheScratchFolders) {
    EXPECT_EQ(folders_.programDir, program_.parent_path());
    EXPECT_EQ(folders_.home, env_.home());
    EXPECT_FALSE(folders_.portable);
    EXPECT_EQ(folders_.appData, env_.config() / "qkbook");
    EXPECT_EQ(folders_.settings, env_.config() / "qkbook" / "QKwebset");
    // The scratch root is a qkbook folder in the runtime folder, made private with mode 0700 as
    // checked below.
    EXPECT_EQ(folders_.temp, env_.runtime() / "qkbook");
    EXPECT_EQ(folders_.tempWork, folders_.temp / "webqktmp1");
    EXPECT_EQ(folders_.tempData, folders_.temp / "webtmpdata");
    EXPECT_EQ(folders_.readingNotes, folders_.temp / "readbj");
    for (const fs::path& p : {folders_.settings, folders_.tempWork, folders_.tempData})
        EXPECT_TRUE(fs::is_directory(p)) << p;
    EXPECT_EQ(modeOf(folders_.temp), 0700u);
    EXPECT_FALSE(folders_.insideTemp);
    FolderSet unpacked;
    // A program path under the system temp folder, as set through TMPDIR, marks the set as
    // insideTemp; the fixture's program under opt does not.
    ASSERT_TRUE(blini(env_.root() / "systmp" / "Rar$EX01" / "qkbook", unpacked).ok());
    EXPECT_TRUE(unpacked.insideTemp);

    // The error log and the program and proxy settings sit in the home folder. User and skin
    // choices sit in the settings folder, and the window registry sits in the temp data folder.
    EXPECT_EQ(errorLogFile(folders_), env_.home() / "qkerror.txt");
    EXPECT_EQ(programSettingsFile(folders_), env_.home() / "inifile.ini");
    EXPECT_EQ(proxySettingsFile(folders_), env_.home() / "qkProxy.ini");
    EXPECT_EQ(userSettingsFile(folders_), folders_.settings / "qkinif.ini");
    EXPECT_EQ(skinChoiceFile(folders_), folders_.settings / "inipz.ini");
    EXPECT_EQ(windowRegistryFile(folders_), folders_.tempData / "opfilehandle.ini");
}

TEST_F(Folders, ReaderModeUsesTheOFormsAndAPerBookSettingsFolder) {
    // Reader form switches the work and data scratch folders to names ending in o and creates
    // them, while reading notes stay shared.
    ASSERT_TRUE(enterReaderForm(folders_).ok());
    EXPECT_EQ(folders_.tempWork, folders_.temp / "webqktmp1o");
    EXPECT_EQ(folders_.tempData, folders_.temp / "webtmpdatao");
    EXPECT_TRUE(fs::is_directory(folders_.tempWork));
    EXPECT_TRUE(fs::is_directory(folders_.tempData));
    EXPECT_EQ(folders_.readingNotes, folders_.temp / "readbj");

    const std::string id = gbk::fromUtf8("读者20241201093000123");
    ASSERT_TRUE(inisetpath(folders_, id, true).ok());
    EXPECT_EQ(folders_.settings, env_.config() / "qkbook" / "QKwebset" / "读者20241201093000123");
    EXPECT_TRUE(fs::is_directory(folders_.settings));
    // Set again (another book): the id replaces the previous one, it is not nested.
    ASSERT_TRUE(inisetpath(folders_, "other", true).ok());
    EXPECT_EQ(folders_.settings, env_.config() / "qkbook" / "QKwebset" / "other");
    // A relative path is refused as a settings id, and an empty id with false returns to the base
    // settings folder.
    EXPECT_FALSE(inisetpath(folders_, "../evil", true).ok());
    ASSERT_TRUE(inisetpath(folders_, "", false).ok());
    EXPECT_EQ(folders_.settings, env_.config() / "qkbook" / "QKwebset");
}

TEST_F(Folders, WorkingAndBackupFoldersFollowThePurposeAndTheOwnerRule) {
    // Reader books go under home/qkdata and local books under the user's folder in home; the
    // backup folder is the working name plus bak.
    const fs::path root = env_.home() / "qkdata";
    const struct {
        const char* id;
        BookPurpose purpose;
        fs::path working, backup;
    } cases[] = {
        // 17 characters: no owner level.
        {"20241201093000123", BookPurpose::ServerReader, root / "20241201093000123",
         root / "20241201093000123bak"},
        // 18: the first character is the owner.
        {"a20241201093000123", BookPurpose::ServerReader, root / "a" / "a20241201093000123",
         root / "a" / "a20241201093000123bak"},
        {"zhang20241201093000123", BookPurpose::ServerReader,
         root / "zhang" / "zhang20241201093000123", root / "zhang" / "zhang20241201093000123bak"},
        {"zhang20241201093000123", BookPurpose::Local,
         env_.home() / "writer" / "zhang20241201093000123",
         env_.home() / "writer" / "zhang20241201093000123bak"},
    };
    for (const auto& c : cases) {
        BookFoldersResult r = createdatapath(folders_, c.id, "writer", c.purpose, true);
        ASSERT_TRUE(r.status.ok()) << c.id << r.status.message();
        EXPECT_EQ(r.folders.working, c.working);
        EXPECT_EQ(r.folders.backup, c.backup);
        EXPECT_TRUE(fs::is_directory(c.working));
        EXPECT_TRUE(fs::is_directory(c.backup));
    }
    EXPECT_EQ(bookOwner("12345678901234567"), "");
    // The owner is what precedes the trailing 17-character time stamp, so an id of exactly 17
    // gives an empty owner.
    EXPECT_EQ(bookOwner(gbk::fromUtf8("张三") + "12345678901234567"), gbk::fromUtf8("张三"));
}

TEST_F(Folders, BookIdsAndUserNamesMustBePlainNames) {
    const struct {
        const char* id;
        const char* user;
    } bad[] = {
        {"..", "u"},    {"a/b", "u"}, {"a\\b", "u"}, {"", "u"},
        {"ok", "../x"}, {"ok", ""},   {"/abs", "u"}, {"../../../../x20241201093000123", "u"}};
    // Each pair holds a dot-dot name, a separator, an empty name, an absolute path or a traversal
    // hidden in the owner part, and must fail.
    for (const auto& c : bad) {
        BookFoldersResult r = createdatapath(folders_, c.id, c.user, BookPurpose::Local, true);
        EXPECT_FALSE(r.status.ok()) << c.id << " " << c.user;
    }
    // The owner part of a reader book id is checked as well.
    EXPECT_FALSE(
        createdatapath(folders_, "..20241201093000123", "u", BookPurpose::ServerReader, true)
            .status.ok());
    // A GBK name whose trail byte is '\' (0x5C) is one name, not two.
    EXPECT_TRUE(createdatapath(folders_, gbk::fromUtf8("癨书"), "u", BookPurpose::Local, false)
                    .status.ok());
}

TEST_F(Folders, NothingIsCreatedUnlessAsked) {
    // With the last argument false the paths are computed but no folder is made.
    BookFoldersResult r = createdatapath(folders_, "bk", "u", BookPurpose::Local, false);
    ASSERT_TRUE(r.status.ok());
    EXPECT_FALSE(fs::exists(r.folders.working));
}

TEST_F(Folders, RememberedPasswordAndBookmarkFiles) {
    // The remembered-password file defaults to a QKwebmm folder under appData, which the call
    // creates, and is named after the program file.
    fs::path pw = rememberedPasswordFile(folders_);
    EXPECT_EQ(pw, folders_.appData / "QKwebmm" / "qkbook.txt");
    EXPECT_TRUE(fs::is_directory(pw.parent_path()));
    qktest::writeBytes(env_.home() / "qkbook.txt", "x");
    // A file of that name already in the home folder is used instead.
    EXPECT_EQ(rememberedPasswordFile(folders_), env_.home() / "qkbook.txt");

    FolderSet other = folders_;
    other.programFile = "/x/MyBook.EXE";
    // The bookmark list lowercases the program's stem and appends 书签.ksq, while the password file
    // keeps the stem's case.
    EXPECT_EQ(bookmarkListFile(other), env_.home() / "mybook书签.ksq");
    EXPECT_EQ(rememberedPasswordFile(other).filename(), "MyBook.txt");
}

TEST(FolderRules, HomeFolderChoice) {
    qktest::TempEnv env;
    fs::path dir = env.root() / "portable-install";
    fs::create_directories(dir);
    bool portable = true;
    // Under TempEnv's environment, a folder with no markers maps to the test home and is not
    // portable.
    EXPECT_EQ(homeFolder(dir / "qkbook", &portable), env.home());
    EXPECT_FALSE(portable);

    ::unsetenv("QKBOOK_HOME"); // TempEnv restores it
    ::setenv("XDG_DATA_HOME", (env.root() / "xdgdata").c_str(), 1);
    EXPECT_EQ(homeFolder(dir / "qkbook", &portable), env.root() / "xdgdata" / "qkbook");
    EXPECT_FALSE(portable);
    fs::create_directories(dir / "qkdata");
    // A qkdata folder beside the program makes it portable, with the program folder as home;
    // below, a file named portable does the same.
    EXPECT_EQ(homeFolder(dir / "qkbook", &portable), dir);
    EXPECT_TRUE(portable);
    fs::remove(dir / "qkdata");
    qktest::writeBytes(dir / "portable", "");
    EXPECT_EQ(homeFolder(dir / "qkbook", &portable), dir);
    ::unsetenv("XDG_DATA_HOME");
}

TEST(FolderRules, DataRoot) {
    qktest::TempDir dir;
    fs::path home = dir.path() / "home", settings = dir.path() / "settings";
    // A portable layout uses home; otherwise the settings folder is used, unless home already
    // holds a qkdata folder.
    EXPECT_EQ(dataRoot(home, settings, true), home);
    EXPECT_EQ(dataRoot(home, settings, false), settings);
    fs::create_directories(home / "qkdata");
    EXPECT_EQ(dataRoot(home, settings, false), home);
}

TEST(FolderRules, PrivateTempFolderIsMadePrivateOrRefused) {
    qktest::TempEnv env;
    fs::path expected = env.runtime() / "qkbook";
    fs::create_directories(expected);
    ::chmod(expected.c_str(), 0755);
    fs::path got;
    // An existing folder with mode 0755 is accepted and tightened to 0700.
    ASSERT_TRUE(makePrivateTempFolder(got).ok());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(modeOf(got), 0700u);

    // A symlink planted in its place is refused.
    fs::remove(expected);
    fs::create_directories(env.root() / "elsewhere");
    fs::create_directory_symlink(env.root() / "elsewhere", expected);
    EXPECT_FALSE(makePrivateTempFolder(got).ok());
    fs::remove(expected);

    if (::getuid() == 0) {
        // Someone else's folder is refused (only root can set that up here).
        fs::create_directories(expected);
        ASSERT_EQ(::chown(expected.c_str(), 65534, 65534), 0);
        // A folder owned by another user id is refused.
        EXPECT_FALSE(makePrivateTempFolder(got).ok());
    }
}

TEST(FolderRules, ProgramInsideTempIsComparedByPathComponents) {
    const struct {
        const char* file;
        const char* folder;
        bool inside;
    } cases[] = {{"/run/u/qkbook/x/qkbook", "/run/u/qkbook", true},
                 {"/run/u/qkbook/x/qkbook", "/run/u/qkbook/", true},
                 {"/run/u/qkbookx/qkbook", "/run/u/qkbook", false},
                 {"/run/u/qkbook", "/run/u/qkbook", false},
                 {"/home/a/tmp/qkbook", "/tmp", false},
                 {"/tmp/arch/qkbook", "/tmp", true}};
    // Containment is by whole path components: qkbookx is not inside qkbook, a folder is not
    // inside itself, and a trailing slash on the folder does not matter.
    for (const auto& c : cases)
        EXPECT_EQ(pathInside(c.file, c.folder), c.inside) << c.file << " in " << c.folder;

    qktest::TempEnv env;
    ::setenv("TMPDIR", (env.root() / "systmp").c_str(), 1);
    // Under the TMPDIR folder, the program in the .fr- folder counts as inside but the one deep in
    // a build tree does not. Anything under the runtime folder counts, and a system path does not.
    EXPECT_TRUE(programInsideTemp(env.root() / "systmp" / ".fr-Ab12cd" / "qkbook", env.runtime()));
    EXPECT_FALSE(programInsideTemp(env.root() / "systmp" / "checkout" / "build" / "bin" / "qkbook",
                                   env.runtime()));
    EXPECT_TRUE(programInsideTemp(env.runtime() / "x" / "qkbook", env.runtime()));
    EXPECT_FALSE(programInsideTemp("/usr/bin/qkbook", env.runtime()));
    ::unsetenv("TMPDIR");
}

TEST(FolderRules, BookIdIsTheUserAndTheTimeDayBeforeMonth) {
    double t = dtime::encode({2024, 3, 5, 14, 7, 9, 42});
    // The id is the user name followed by the time in the yyyyddmmhhnnsszzz picture: 5 March 2024
    // 14:07:09.042 gives 20240503140709042, so bookOwner recovers zhang.
    EXPECT_EQ(makeBookId("zhang", t), "zhang20240503140709042");
    EXPECT_EQ(bookOwner(makeBookId("zhang", t)), "zhang");
}

TEST(FolderRules, DataFolderAndLanguageFile) {
    qktest::TempEnv env;
    // A program in <build>/bin of a configured build tree reads the source tree.
    fs::path build = env.root() / "build";
    qktest::writeBytes(build / "CMakeCache.txt", "");
    // A CMakeCache.txt in the folder above bin marks a configured build tree, whose programs read
    // the source data folder; QKBOOK_DATA_DIR overrides that below.
    EXPECT_EQ(dataFolder(build / "bin" / "qkbook"), fs::path(QKBOOK_SOURCE_DATA_DIR));
    ::setenv("QKBOOK_DATA_DIR", (env.root() / "share").c_str(), 1);
    EXPECT_EQ(dataFolder(build / "bin" / "qkbook"), env.root() / "share");
    ::unsetenv("QKBOOK_DATA_DIR");

    FolderSet f;
    f.home = env.home();
    f.data = env.root() / "share";
    EXPECT_EQ(languageFile(f), env.root() / "share" / "slanguage.ini");
    qktest::writeBytes(env.home() / "slanguage.ini", "");
    EXPECT_EQ(languageFile(f), env.home() / "slanguage.ini"); // the user's own translation wins
}
