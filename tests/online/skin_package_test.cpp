#include <gtest/gtest.h>

#include <fstream>

#include "online/skin_package.h"
#include "shell/file_util.h"
#include "temp_env.h"

using namespace qk;
namespace fs = std::filesystem;

namespace {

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

    std::vector<appearance::SkinPackEntry> entries;
    ASSERT_TRUE(online::readSkinPack(pack, 0, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_GT(entries[0].length, 4u);
    EXPECT_EQ(entries[1].length, 0u);
    EXPECT_EQ(entries[2].offset, entries[0].length);

    const fs::path out = dir.path() / "tmp";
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
    write(dir.path() / "program", std::string(1001, 'x') + bytes);
    ASSERT_TRUE(online::getpfpicture(dir.path() / "program", 1001, 1, out, pack::kDefaultBookKeys));
    EXPECT_TRUE(fs::exists(out / "1" / "1.txt"));
}

TEST(SkinPackage, DamagedDirectoriesAndBadFoldersAreRefused) {
    qktest::TempDir dir;
    std::vector<appearance::SkinPackEntry> entries;
    write(dir.path() / "many", std::string("\x29\0\0\0", 4) + std::string(41 * 32, '\0'));
    EXPECT_FALSE(online::readSkinPack(dir.path() / "many", 0, entries));
    std::string dirBytes = appearance::encodeSkinDirectory({100});
    write(dir.path() / "short", dirBytes + "abc");
    EXPECT_FALSE(online::readSkinPack(dir.path() / "short", 0, entries));
    EXPECT_FALSE(online::readSkinPack(dir.path() / "short", 5000, entries));
    fs::create_directories(dir.path() / "wood");
    EXPECT_FALSE(
        online::writeSkinPack(dir.path() / "p", {dir.path() / "wood"}, pack::kDefaultBookKeys));
}
