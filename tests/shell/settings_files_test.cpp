/*
 * Tests settingsfiles, which derives the paths of a book's settings files from the book folder and
 * reads and writes a few values in them through the ini helpers. A missing file or key comes back
 * as a default value, so tests first read from an empty folder and then write keys with
 * writeinifile.
 */
#include <gtest/gtest.h>

#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "temp_env.h"

using namespace qk;
namespace sf = qk::settingsfiles;

TEST(SettingsFiles, NamesInsideTheBookFolder) {
    const std::filesystem::path b = "/s/QKwebset/book1";
    EXPECT_EQ(sf::wssetini(b), b / "wssetini");
    EXPECT_EQ(sf::saveinifile(b), b / "saveinifile.ini");
    EXPECT_EQ(sf::exeIcon(b), b / "exesofticon.ico");
    // Some files sit under db and one under db/upset, while readerInipzs uses upset directly under
    // the book folder.
    EXPECT_EQ(sf::setinifile(b), b / "db" / "setinifile.ini");
    EXPECT_EQ(sf::txtinifile(b), b / "db" / "txtinifile.ini");
    EXPECT_EQ(sf::inipzs(b), b / "db" / "upset" / "inipzs");
    EXPECT_EQ(sf::picFolder(b), b / "db" / "pic");
    EXPECT_EQ(sf::readerInipzs(b), b / "upset" / "inipzs");
}

TEST(SettingsFiles, ABookWithoutWssetiniUsesMltreefileAndStartNumberZero) {
    qktest::TempDir dir;
    EXPECT_EQ(sf::catalogNumber(dir.path()), "0");
    EXPECT_EQ(sf::startNumber(dir.path()), "0");
    
    // With no wssetini, both numbers read as the text 0 and the upload position reads as 0.
    EXPECT_EQ(sf::uploadPosition(dir.path()), 0);

    writeinifile(sf::wssetini(dir.path()), "file", "filebh", "3");
    writeinifile(sf::wssetini(dir.path()), "wsfile", "startbh", "2");
    EXPECT_EQ(sf::catalogNumber(dir.path()), "3");
    EXPECT_EQ(sf::startNumber(dir.path()), "2");

    // setUploadPosition writes the value into wssetini, under section updata and key upposition.
    ASSERT_TRUE(sf::setUploadPosition(dir.path(), 17));
    EXPECT_EQ(sf::uploadPosition(dir.path()), 17);
    // An upload position that is not a number reads back as 0 rather than failing.
    writeinifile(sf::wssetini(dir.path()), "updata", "upposition", "x1");
    EXPECT_EQ(sf::uploadPosition(dir.path()), 0);
}

TEST(SettingsFiles, CaptionAndNoticeTexts) {
    qktest::TempDir dir;
    auto txt = sf::txtinifile(dir.path());
    EXPECT_EQ(sf::captionText(txt), "");
    writeinifile(txt, "txt", "bttxt", "Book");
    writeinifile(txt, "txt", "tstxt", "Notice");
    EXPECT_EQ(sf::captionText(txt), "Book");
    EXPECT_EQ(sf::noticeText(txt), "Notice");
}
