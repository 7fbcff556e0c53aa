/*
 * Tests skin packages. writeSkinPack packs numbered skin folders into one file with a directory.
 * readSkinPack reads that directory from a given offset, even inside a larger file. getpfpicture
 * unpacks one skin into a folder named by its number, and readPackSkin unpacks a skin, reads its
 * pictures and metrics, then removes the unpacked folder. readCustomSkin reads a book's own skin
 * file together with the pictures beside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "online/skin_package.h"
#include "shell/file_util.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first, since the tests write into fresh trees.
void write(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
}

} // namespace

TEST(SkinPackage, SkinsPackedByNumberUnpackIntoTheirFolders) {
    qktest::TempDir dir;
    write(dir.path() / "skins" / "3" / "3.txt", "4,4,4,10,34,58,6,255,255,255,\r\n");
    write(dir.path() / "skins" / "3" / "3a.bmp", std::string(300, 'a'));
    write(dir.path() / "skins" / "1" / "1.txt", "1,2,3,");
    const fs::path pack = dir.path() / "skins.pack";
    ASSERT_TRUE(online::writeSkinPack(
        pack, {dir.path() / "skins" / "3", dir.path() / "skins" / "1"}, pack::kDefaultBookKeys));
    // Nothing but the pack is left beside it.
    std::vector<std::string> beside;
    // Lists the folder to show that packing leaves no work files beside the pack.
    for (const auto& e : fs::directory_iterator(dir.path()))
        beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"skins", "skins.pack"}));

    std::vector<appearance::SkinPackEntry> entries;
    // Skins 3 and 1 give three directory slots. The middle slot is empty, and the third starts
    // where the first ends, which is why the requests for skins 2 and 4 below fail.
    ASSERT_TRUE(online::readSkinPack(pack, 0, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_GT(entries[0].length, 4u);
    EXPECT_EQ(entries[1].length, 0u);
    EXPECT_EQ(entries[2].offset, entries[0].length);

    const fs::path out = dir.path() / "tmp";
    // Only skin 3 is unpacked, into out/3; skin 1 is not written.
    ASSERT_TRUE(online::getpfpicture(pack, 0, 3, out, pack::kDefaultBookKeys));
    std::string text;
    ASSERT_TRUE(fileutil::readFile(out / "3" / "3.txt", text));
    EXPECT_EQ(text, "4,4,4,10,34,58,6,255,255,255,\r\n");
    EXPECT_TRUE(fs::exists(out / "3" / "3a.bmp"));
    EXPECT_FALSE(fs::exists(out / "1"));
    EXPECT_FALSE(online::getpfpicture(pack, 0, 2, out, pack::kDefaultBookKeys));
    EXPECT_FALSE(online::getpfpicture(pack, 0, 4, out, pack::kDefaultBookKeys));

    // A pack found further inside a program file.
    std::string bytes;
    ASSERT_TRUE(fileutil::readFile(pack, bytes));
    // 1001 filler bytes come before the pack, and offset 1001 tells the reader where the pack
    // starts.
    write(dir.path() / "program", std::string(1001, 'x') + bytes);
    ASSERT_TRUE(online::getpfpicture(dir.path() / "program", 1001, 1, out, pack::kDefaultBookKeys));
    EXPECT_TRUE(fs::exists(out / "1" / "1.txt"));
}

TEST(SkinPackage, DamagedDirectoriesAndBadFoldersAreRefused) {
    qktest::TempDir dir;
    std::vector<appearance::SkinPackEntry> entries;
    // A header followed by 41 zeroed 32-byte slots is refused.
    write(dir.path() / "many", std::string("\x29\0\0\0", 4) + std::string(41 * 32, '\0'));
    EXPECT_FALSE(online::readSkinPack(dir.path() / "many", 0, entries));
    // The directory claims 100 bytes of data but only "abc" follows, and offset 5000 lies past the
    // end of the file.
    std::string dirBytes = appearance::encodeSkinDirectory({100});
    write(dir.path() / "short", dirBytes + "abc");
    EXPECT_FALSE(online::readSkinPack(dir.path() / "short", 0, entries));
    EXPECT_FALSE(online::readSkinPack(dir.path() / "short", 5000, entries));
    // A folder not named by a number cannot be packed.
    fs::create_directories(dir.path() / "wood");
    EXPECT_FALSE(
        online::writeSkinPack(dir.path() / "p", {dir.path() / "wood"}, pack::kDefaultBookKeys));
}

TEST(SkinPackage, PackSkinIsReadAndItsUnpackedFolderRemoved) {
    qktest::TempDir dir;
    const fs::path skin = dir.path() / "skins" / "2";
    write(skin / "2.txt", "4,4,4,10,34,58,6,255,255,7\r\nsecond line,9,");
    // The eleven pictures 21 to 29, 2a and 2b fill pictures[0] to pictures[10] in that order.
    for (const char* name : {"21", "22", "23", "24", "25", "26", "27", "28", "29", "2a", "2b"})
        write(skin / (std::string(name) + ".bmp"), std::string("BM") + name);
    const fs::path pack = dir.path() / "skins.pack";
    ASSERT_TRUE(online::writeSkinPack(pack, {skin}, pack::kDefaultBookKeys));

    online::SkinPictures out;
    const fs::path temp = dir.path() / "book";
    ASSERT_TRUE(online::readPackSkin(pack, 0, 2, temp, pack::kDefaultBookKeys, out));
    EXPECT_EQ(out.number, 2);
    EXPECT_FALSE(out.custom);
    EXPECT_EQ(out.pictures[0], "BM21");
    EXPECT_EQ(out.pictures[10], "BM2b");
    // Only the first line counts, and its last number is not taken.
    EXPECT_EQ(out.metricSlots, (std::array<int, 10>{4, 4, 4, 10, 34, 58, 6, 255, 255, 0}));
    EXPECT_FALSE(fs::exists(temp / "2"));

    // No such skin, no metrics file: the ordinary frame stays.
    EXPECT_FALSE(online::readPackSkin(pack, 0, 1, temp, pack::kDefaultBookKeys, out));
    fs::remove(skin / "2.txt");
    ASSERT_TRUE(online::writeSkinPack(pack, {skin}, pack::kDefaultBookKeys));
    EXPECT_FALSE(online::readPackSkin(pack, 0, 2, temp, pack::kDefaultBookKeys, out));
    EXPECT_FALSE(fs::exists(temp / "2"));
}

TEST(SkinPackage, CustomSkinFileWithItsPicturesAndDefaults) {
    qktest::TempDir dir;
    // A book's custom skin lives at pffile/poini.pf under the book folder.
    const fs::path pf = online::bookCustomSkinFile(dir.path());
    EXPECT_EQ(pf, dir.path() / "pffile" / "poini.pf");
    online::SkinPictures out;
    EXPECT_FALSE(online::readCustomSkin(pf, out));

    // The name is kept as raw bytes, the unreadable button top is ignored, and metrics not given
    // fall back to defaults, as titleTop and buttons[2] show.
    write(pf, "[pfname]\r\nname=\xC0\xB6\xC9\xAB\r\n[button]\r\ntop=x\r\n[img9]\r\nright=50\r\n");
    for (const char* name : {"1", "2", "3", "4", "5", "6", "a"})
        write(pf.parent_path() / (std::string(name) + ".bmp"), "BM");
    // "b.bmp" is required, 7 to 9 are not.
    EXPECT_FALSE(online::readCustomSkin(pf, out));
    write(pf.parent_path() / "b.bmp", "BM");
    ASSERT_TRUE(online::readCustomSkin(pf, out));
    EXPECT_TRUE(out.custom);
    EXPECT_EQ(out.number, online::kCustomSkin);
    EXPECT_EQ(out.name, "\xC0\xB6\xC9\xAB");
    // Picture slot 6 is file 7, which is optional, so it stays empty.
    EXPECT_TRUE(out.pictures[6].empty());
    EXPECT_EQ(out.metrics.titleTop, 6);
    EXPECT_EQ(out.metrics.buttons[2], (appearance::Rect{32, 0, 18, 14}));
}
