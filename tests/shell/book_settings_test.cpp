/*
 * Tests loading book settings for an author's book folder and for a reader's unpacked package.
 * Display settings, caption and notice texts, about entries and pictures come from ini files under
 * the book, with defaults for whatever is absent. Author books keep start settings, reader books
 * have none.
 */
#include <gtest/gtest.h>

#include "shell/book_settings.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

TEST(BookSettings, AnEmptyBookFolderGivesTheDefaults) {
    qktest::TempDir dir;
    // The defaults passed in become the start settings when the folder has none.
    StartSettings defaults = newBookStartSettings(45000.5);
    // The folder does not exist, so every value comes from the defaults.
    BookSettings s = loadAuthorBookSettings(dir.path() / "book", defaults);
    ASSERT_TRUE(s.start.has_value());
    EXPECT_EQ(s.start->bookGuid, defaults.bookGuid);
    EXPECT_EQ(s.display.catalogFontSize, 9);
    EXPECT_EQ(s.caption, "");
    EXPECT_EQ(s.notice, "");
    EXPECT_FALSE(s.pictures.button.has_value());
    EXPECT_EQ(s.pictures.buttonPlacement, 0);
}

TEST(BookSettings, AuthorBookReadsTextsRecordsAndPictures) {
    qktest::TempDir dir;
    const fs::path book = dir.path() / "book";
    DisplaySettings d;
    d.autoExpandCatalog = true;
    // savesoftinis writes the display record that autoExpandCatalog is read back from.
    ASSERT_TRUE(savesoftinis(d, book).ok());
    writeinifile(book / "db" / "txtinifile.ini", "txt", "bttxt", gbk::fromUtf8("我的文书"));
    writeinifile(book / "db" / "txtinifile.ini", "txt", "tstxt", "notice");
    writeinifile(book / "db" / "upset" / "inipzs", "wsabout", "bookname", "About");
    writeinifile(book / "db" / "upset" / "inipzs", "wsabout", "telqq", "QQ 1");
    const fs::path ini = book / "db" / "setinifile.ini";
    writeinifile(ini, "pic", "btimg", "C:\\old\\path\\bt.jpg");
    writeinifile(ini, "pic", "tbbkpic", "missing.jpg");
    writeinifile(ini, "pic", "treepic", "..\\..\\etc\\passwd");
    writeinifile(ini, "pic", "btimgpo", "x3");
    writeinifile(ini, "pic", "btimgweb", "http://127.0.0.1/banner.htm");
    qktest::writeBytes(book / "db" / "pic" / "bt.jpg", "jpg");
    qktest::writeBytes(book / "db" / "passwd", "no");

    BookSettings s = loadAuthorBookSettings(book, StartSettings());
    EXPECT_TRUE(s.display.autoExpandCatalog);
    EXPECT_EQ(s.caption, gbk::fromUtf8("我的文书"));
    EXPECT_EQ(s.notice, "notice");
    EXPECT_EQ(s.aboutBookName, "About");
    EXPECT_EQ(s.contact, "QQ 1");
    ASSERT_TRUE(s.pictures.button.has_value());
    // Pictures are looked up by file name in db/pic, so the old absolute path still finds bt.jpg
    // there.
    EXPECT_EQ(*s.pictures.button, book / "db" / "pic" / "bt.jpg");
    // missing.jpg is not in db/pic, and the passwd name finds no file there even though db/passwd
    // exists.
    EXPECT_FALSE(s.pictures.toolbarBackground.has_value());
    EXPECT_FALSE(s.pictures.catalogBackground.has_value());
    // The non-numeric placement "x3" gives 0.
    EXPECT_EQ(s.pictures.buttonPlacement, 0);
    // The web alternative is kept as text and is not looked up as a file.
    EXPECT_EQ(s.pictures.buttonWebAlternative, "http://127.0.0.1/banner.htm");
}

TEST(BookSettings, ReaderBookReadsTheUnpackedPackage) {
    qktest::TempDir dir;
    const fs::path pkg = dir.path() / "webqktmp1o" / "bk";
    // In the package the ini files sit directly in the package folder, without db.
    writeinifile(pkg / "txtinifile.ini", "txt", "bttxt", "Reader caption");
    writeinifile(pkg / "upset" / "inipzs", "wsabout", "bookname", "B");
    writeinifile(pkg / "setinifile.ini", "pic", "softbkpic", "bk.png");
    writeinifile(pkg / "setinifile.ini", "pic", "btimgpo", "2");
    qktest::writeBytes(pkg / "pic" / "bk.png", "png");
    std::string record(1728, '\0');
    qktest::writeBytes(dir.path() / "cache" / "booksoftinis", record);

    // Display settings come from the separate cache record, not from the package.
    BookSettings s = loadReaderBookSettings(pkg, dir.path() / "cache" / "booksoftinis");
    EXPECT_FALSE(s.start.has_value());
    EXPECT_EQ(s.caption, "Reader caption");
    EXPECT_EQ(s.aboutBookName, "B");
    EXPECT_EQ(s.pictures.windowBackground, pkg / "pic" / "bk.png");
    EXPECT_EQ(s.pictures.buttonPlacement, 2);
    // A zeroed record was read (longer than 1200 bytes): its font size is 0, not the default.
    EXPECT_EQ(s.display.catalogFontSize, 0);
}
