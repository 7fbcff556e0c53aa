/*
 * Checks how view::BookOptions is assembled from a book's stored settings. authorBookOptions reads
 * an author's book folder: the display settings, start record, text, about and picture settings
 * files. readerBookOptions reads a downloaded package plus separately given display settings,
 * start record and page template. startRecord builds the start record that both the author and
 * reader tests store, so the two can be checked for the same values. An empty folder has to give
 * the defaults.
 */
#include <gtest/gtest.h>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/settings_files.h"
#include "temp_env.h"
#include "view/book_options.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

// A start record with the reader options the book settings dialog stores.
StartSettings startRecord() {
    // The reader options are written at their named offsets in the raw bytes and then decoded. The
    // result therefore carries both the bytes that get stored and the decoded fields, such as
    // bookGuid, that the tests compare against.
    StartSettings s = newBookStartSettings(46000);
    RecordWriter w(s.bytes);
    using O = StartSettings::Offsets;
    w.u8(O::autoScrollOff, 1);
    w.u8(O::scrollInterval, 40);
    w.u8(O::pictureFitMode, 6);
    w.u8(O::hideZoomButtons, 1);
    w.i32(O::homeEntry, 2);
    w.i32(O::windowLeft, 30);
    // A top coordinate of kMaximisedTop is read back as a maximised placement, as checked in the
    // author test.
    w.i32(O::windowTop, StartSettings::kMaximisedTop);
    w.i32(O::windowWidth, 800);
    w.i32(O::windowHeight, 600);
    return decodeStartSettings(s.bytes);
}

} // namespace

// Nothing is written to the folder, so every option has to come out at its default.
TEST(BookOptions, ANewBookKeepsTheDefaults) {
    qktest::TempDir dir;
    const view::BookOptions o = view::authorBookOptions(dir.path() / "book");
    EXPECT_FALSE(o.browseOnly);
    EXPECT_FALSE(o.window.placement.has_value());
    EXPECT_FALSE(o.window.aboutButton);
    EXPECT_EQ(o.window.captionGbk, "");
    // Font names are held in GBK, so the expected value is converted from UTF-8 before comparing.
    EXPECT_EQ(o.catalog.fontNameGbk, gbk::fromUtf8("宋体"));
    EXPECT_EQ(o.catalog.fontSize, 9);
    EXPECT_EQ(o.display.transitionMode, 1); // pictures
    EXPECT_EQ(o.display.transitionNumber, 50);
    EXPECT_EQ(o.display.pictureFitMode, 0);
    EXPECT_TRUE(o.display.pageTemplate.templatePath.empty());
    EXPECT_TRUE(o.edit.pageNameFromFile);
}

TEST(BookOptions, AnAuthorsBookFolderReachesEveryPlace) {
    qktest::TempDir dir;
    const fs::path book = dir.path() / "book";
    DisplaySettings d;
    d.catalogFontName = gbk::fromUtf8("黑体");
    d.catalogFontSize = 14;
    // DisplaySettings stores the font colour as a signed 32-bit value, while the options expose it
    // as the winRgb colour.
    d.catalogFontColor = static_cast<std::int32_t>(winRgb(200, 0, 0));
    d.listBackground = winRgb(1, 2, 3);
    d.autoExpandCatalog = true;
    d.saveWithoutAsking = true;
    d.saveAsPlainText = true;
    d.textFirstLineAsName = true;
    d.pageNameFromFile = false;
    d.hideFontZoomButtons = true;
    d.transitionMode = 3;
    d.transitionNumber = 12;
    d.fixedBackground = true;
    ASSERT_TRUE(savesoftinis(d, book));
    StartSettings start = startRecord();
    // The start record supplies the window placement, picture fit, zoom, scroll and home-entry
    // options checked below.
    ASSERT_TRUE(fileutil::writeFileAtomic(startSettingsFile(book), start.bytes));
    const fs::path txt = settingsfiles::txtinifile(book);
    writeinifile(txt, "txt", "bttxt", gbk::fromUtf8("我的文书"));
    // A notice made only of spaces, which the options have to turn into an empty notice.
    writeinifile(txt, "txt", "tstxt", "  ");
    // These about entries are what the test expects to turn on aboutButton and give contactGbk "QQ
    // 5".
    writeinifile(settingsfiles::inipzs(book), "wsabout", "bookname", "About");
    writeinifile(settingsfiles::inipzs(book), "wsabout", "telqq", "QQ 5");
    // The background picture is given by bare file name. It is expected to resolve to
    // db/pic/bk.jpg under the book, where the file is written.
    writeinifile(settingsfiles::setinifile(book), "pic", "webbkpic", "bk.jpg");
    qktest::writeBytes(book / "db" / "pic" / "bk.jpg", "jpg");

    const view::BookOptions o = view::authorBookOptions(book);
    EXPECT_EQ(o.window.captionGbk, gbk::fromUtf8("我的文书"));
    EXPECT_EQ(o.window.noticeGbk, ""); // a blank notice hides the line
    EXPECT_TRUE(o.window.aboutButton);
    EXPECT_EQ(o.window.contactGbk, "QQ 5");
    EXPECT_EQ(o.window.bookGuid, start.bookGuid);
    ASSERT_TRUE(o.window.placement.has_value());
    EXPECT_TRUE(o.window.placement->maximised);
    EXPECT_EQ(o.window.placement->width, 800);
    EXPECT_EQ(o.catalog.fontNameGbk, gbk::fromUtf8("黑体"));
    EXPECT_EQ(o.catalog.fontSize, 14);
    EXPECT_EQ(o.catalog.fontColor, winRgb(200, 0, 0));
    EXPECT_EQ(o.catalog.background, winRgb(1, 2, 3));
    EXPECT_TRUE(o.catalog.autoExpand);
    EXPECT_EQ(o.catalog.homeEntry, 2);
    EXPECT_TRUE(o.edit.saveWithoutAsking);
    EXPECT_TRUE(o.edit.saveAsPlainText);
    EXPECT_TRUE(o.edit.textFirstLineAsName);
    EXPECT_FALSE(o.edit.pageNameFromFile);
    EXPECT_FALSE(o.browseOnly);
    EXPECT_TRUE(o.display.hideFontZoomButtons);
    EXPECT_EQ(o.display.transitionMode, 3);
    EXPECT_EQ(o.display.transitionNumber, 12);
    EXPECT_TRUE(o.display.fixedBackground);
    EXPECT_EQ(o.display.backgroundPicture, book / "db" / "pic" / "bk.jpg");
    EXPECT_EQ(o.display.pictureFitMode, 6);
    EXPECT_TRUE(o.display.hideZoomButtons);
    EXPECT_TRUE(o.display.scripts.autoScrollOff);
    EXPECT_EQ(o.display.scripts.storedInterval, 40);
}

TEST(BookOptions, AReaderBrowsesWithTheDownloadedSettings) {
    qktest::TempDir dir;
    const fs::path pkg = dir.path() / "pkg";
    // The caption and notice sit in txtinifile.ini at the package root, as plain ASCII.
    writeinifile(pkg / "txtinifile.ini", "txt", "bttxt", "Caption");
    writeinifile(pkg / "txtinifile.ini", "txt", "tstxt", "Notice");
    writeinifile(settingsfiles::readerInipzs(pkg), "wsabout", "bookname", "Book");
    DisplaySettings d;
    d.transitionMode = 2;
    ASSERT_TRUE(
        fileutil::writeFileAtomic(dir.path() / "cache" / "booksoftinis", encodeDisplaySettings(d)));
    StartSettings start = startRecord();
    // The same start record is given as the reader's start file. It supplies pictureFitMode 6 and
    // homeEntry 2, but no placement.
    ASSERT_TRUE(fileutil::writeFileAtomic(pkg / "upset" / "bookstart1", start.bytes));
    // A frame template whose main frame holds the body marker.
    qktest::writeBytes(pkg / "htmlmodel.htm", "<html><frameset rows=\"20,*\"><frame name=\"main\" "
                                              "src=\"body.htm\"></frameset></html>");
    // The body marker sits in body.htm, which is the src of the frame named "main"; so
    // mainFrameName is expected to be "body.htm".
    qktest::writeBytes(pkg / "body.htm", "<html><body>qkebookhtm</body></html>");

    const view::BookOptions o =
        view::readerBookOptions(pkg, dir.path() / "cache" / "booksoftinis",
                                pkg / "upset" / "bookstart1", pkg / "htmlmodel.htm");
    EXPECT_TRUE(o.browseOnly);
    EXPECT_TRUE(o.display.readerMode);
    EXPECT_TRUE(o.display.browseOnly);
    EXPECT_EQ(o.window.captionGbk, "Caption");
    EXPECT_EQ(o.window.noticeGbk, "Notice");
    EXPECT_TRUE(o.window.aboutButton);
    EXPECT_FALSE(o.window.placement.has_value()); // the reader's window is the reader's
    EXPECT_EQ(o.display.transitionMode, 2);
    EXPECT_EQ(o.display.pictureFitMode, 6);
    EXPECT_EQ(o.catalog.homeEntry, 2);
    EXPECT_EQ(o.display.pageTemplate.templatePath, pkg / "htmlmodel.htm");
    EXPECT_EQ(o.display.pageTemplate.mainFrameName, "body.htm");
    EXPECT_EQ(o.display.pageTemplate.bookDataFolder, pkg);
}
