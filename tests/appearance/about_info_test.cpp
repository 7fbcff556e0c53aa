/*
 * Tests the about-page pictures, the about export and import, and the custom skin choice, each
 * against files in a fresh temporary directory. Pictures are copied into the book's about folder
 * under fixed names that keep the source extension, and their paths are recorded in the inipzs ini
 * file. Export writes an .abt file plus a companion folder, and import rebuilds the text, the name
 * key and the pictures inside another book. The skin tests go through both the direct functions
 * and the settings table that the book dialog uses.
 */
#include <gtest/gtest.h>

#include "appearance/about_info.h"
#include "appearance/book_settings_store.h"
#include "appearance/custom_skin_choice.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "temp_env.h"

using namespace qk;
using namespace qk::appearance;
namespace fs = std::filesystem;

namespace {

// Creates the parent folder first so tests can write into nested paths; a failed ASSERT_TRUE here
// returns only from this helper, not from the calling test.
void writeText(const fs::path& f, const std::string& text) {
    fileutil::ensureDir(f.parent_path());
    ASSERT_TRUE(fileutil::writeFileAtomic(f, text));
}

// The status of readFile is dropped, so it is the content comparison in each test that fails when
// a file is absent or wrong.
std::string readText(const fs::path& f) {
    std::string s;
    fileutil::readFile(f, s);
    return s;
}

} // namespace

// The header is stored as btpic and the logo as aboutpic2, each keeping its source extension, so a
// .jpg header becomes btpic.jpg.
TEST(AboutInfo, PicturesGoUnderTheirFixedNames) {
    qktest::TempDir dir;
    const fs::path book = dir.path() / "book";
    writeText(dir.path() / "top.jpg", "JPG1");
    writeText(dir.path() / "mark.ico", "ICO");
    writeText(dir.path() / "top2.gif", "GIF");

    ASSERT_TRUE(storeAboutPicture(book, AboutPicture::Header, dir.path() / "top.jpg"));
    ASSERT_TRUE(storeAboutPicture(book, AboutPicture::Logo, dir.path() / "mark.ico"));
    // The about folder sits inside the book at db/upset/inipzs.files/about, next to the inipzs ini
    // file that holds the wspic keys.
    const fs::path folder = book / "db" / "upset" / "inipzs.files" / "about";
    EXPECT_EQ(aboutPicture(book, AboutPicture::Header), folder / "btpic.jpg");
    EXPECT_EQ(aboutPicture(book, AboutPicture::Logo), folder / "aboutpic2.ico");
    // The header's key aboutpic1 holds the full path of the stored copy, not the path of the
    // source file.
    EXPECT_EQ(readinifile(book / "db" / "upset" / "inipzs", "wspic", "aboutpic1"),
              (folder / "btpic.jpg").string());

    // Another header replaces the first; "删除" removes the logo and empties its key.
    ASSERT_TRUE(storeAboutPicture(book, AboutPicture::Header, dir.path() / "top2.gif"));
    // A new header with another extension removes the old btpic.jpg, so at most one header file is
    // left in the folder.
    EXPECT_FALSE(fs::exists(folder / "btpic.jpg"));
    EXPECT_EQ(readText(folder / "btpic.gif"), "GIF");
    deleteAboutPicture(book, AboutPicture::Logo);
    EXPECT_FALSE(fs::exists(folder / "aboutpic2.ico"));
    EXPECT_EQ(aboutPicture(book, AboutPicture::Logo), fs::path());
    // A source file that does not exist makes the store fail.
    EXPECT_FALSE(storeAboutPicture(book, AboutPicture::Logo, dir.path() / "missing.ico"));

    // A stored path never reaches outside the about folder.
    writeinifile(book / "db" / "upset" / "inipzs", "wspic", "aboutpic2", "../../../top.jpg");
    // The key is planted by hand with a relative path; the file at the test root must still be
    // there after the delete.
    deleteAboutPicture(book, AboutPicture::Logo);
    EXPECT_TRUE(fs::exists(dir.path() / "top.jpg"));
}

// Export needs a book name, writes book.abt, and places the RTF text and the pictures in a
// "关于.files" folder beside it; import copies them into the other book and points the keys at that
// book's copies.
TEST(AboutInfo, ExportAndImportCarryTextAndPictures) {
    qktest::TempDir dir;
    const fs::path from = dir.path() / "from", to = dir.path() / "to";
    const fs::path out = dir.path() / "out" / "book.abt";
    writeText(dir.path() / "top.bmp", "BMP");
    ASSERT_TRUE(storeAboutPicture(from, AboutPicture::Header, dir.path() / "top.bmp"));
    writeText(aboutTextFile(from), "{\\rtf1 hello}");
    // Without a book name nothing is exported.
    EXPECT_FALSE(exportAbout(from, out));
    // The book name is kept GBK-encoded under wsabout/bookname in the about file, which is the
    // condition export checks.
    writeinifile(aboutFile(from), "wsabout", "bookname", gbk::fromUtf8("我的书"));
    ASSERT_TRUE(exportAbout(from, out));
    // The companion folder takes a fixed name, not one derived from book.abt, and the text travels
    // as memotxt.rtf.
    EXPECT_EQ(readText(dir.path() / "out" / "关于.files" / "memotxt.rtf"), "{\\rtf1 hello}");
    EXPECT_EQ(readText(dir.path() / "out" / "关于.files" / "btpic.bmp"), "BMP");

    ASSERT_TRUE(importAbout(to, out));
    EXPECT_EQ(gbk::toUtf8(readinifile(aboutFile(to), "wsabout", "bookname")), "我的书");
    EXPECT_EQ(readText(aboutTextFile(to)), "{\\rtf1 hello}");
    // The picture key names the importing book's copy.
    EXPECT_EQ(aboutPicture(to, AboutPicture::Header), aboutFolder(to) / "btpic.bmp");

    // An .abt with a wsabout section but no bookname key makes import fail.
    writeText(dir.path() / "empty.abt", "[wsabout]\r\nweb=x\r\n");
    EXPECT_FALSE(importAbout(to, dir.path() / "empty.abt"));
}

// customSkinChoice gives an empty optional until a skin is chosen; choosing reads the name from
// the pfname section and writes the same path to both pffile and pfdata.
TEST(CustomSkinChoice, KeepsPathAndName) {
    qktest::TempDir dir;
    const fs::path inipz = dir.path() / "inipz.ini";
    EXPECT_FALSE(customSkinChoice(inipz));
    writeText(dir.path() / "skin" / "blue.pf",
              "[pfname]\r\nname=" + gbk::fromUtf8("蓝色") + "\r\n");
    CustomSkinChoice chosen;
    ASSERT_TRUE(chooseCustomSkin(inipz, dir.path() / "skin" / "blue.pf", &chosen));
    EXPECT_EQ(gbk::toUtf8(chosen.nameGbk), "蓝色");
    EXPECT_EQ(readinifile(inipz, "pf", "pffile"), (dir.path() / "skin" / "blue.pf").string());
    EXPECT_EQ(readinifile(inipz, "pf", "pfdata"), (dir.path() / "skin" / "blue.pf").string());
    auto kept = customSkinChoice(inipz);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->file, dir.path() / "skin" / "blue.pf");
    EXPECT_FALSE(chooseCustomSkin(inipz, dir.path() / "none.pf"));
    // Picture indexes 1 to 9 map to digit names and 10 and 11 to a.bmp and b.bmp in the skin's
    // folder; 12 gives an empty path.
    EXPECT_EQ(customSkinPicture("/s/x.pf", 1), fs::path("/s/1.bmp"));
    EXPECT_EQ(customSkinPicture("/s/x.pf", 10), fs::path("/s/a.bmp"));
    EXPECT_EQ(customSkinPicture("/s/x.pf", 11), fs::path("/s/b.bmp"));
    EXPECT_EQ(customSkinPicture("/s/x.pf", 12), fs::path());
}

// Through the table, the pffile setting is refused until a user settings folder is set; choosing a
// skin also makes display:1040 read 20.
TEST(CustomSkinChoice, ThroughTheSettingsTable) {
    qktest::TempDir dir;
    writeText(dir.path() / "skin" / "blue.pf", "[pfname]\r\nname=blue\r\n");
    BookSettingsStore store(dir.path() / "book");
    const SettingDef* pf = findSetting("inipz.ini[pf]pffile");
    ASSERT_NE(pf, nullptr);
    EXPECT_FALSE(store.set(*pf, (dir.path() / "skin" / "blue.pf").string())); // no folder yet
    store.setUserSettingsFolder(dir.path() / "settings");
    ASSERT_TRUE(store.set(*pf, (dir.path() / "skin" / "blue.pf").string()));
    EXPECT_EQ(store.value(*pf), (dir.path() / "skin" / "blue.pf").string());
    EXPECT_EQ(store.value(*findSetting("display:1040")), "20"); // the custom skin is chosen
    EXPECT_FALSE(store.set(*pf, (dir.path() / "none.pf").string()));
    // An empty value clears the choice and succeeds.
    ASSERT_TRUE(store.set(*pf, ""));
    EXPECT_EQ(store.value(*pf), "");
}
