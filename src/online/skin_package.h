#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "appearance/skin_geometry.h"
#include "appearance/skin_pack.h"
#include "packing/pack_keys.h"
#include "shell/status.h"

// Skin packs on disk: the directory followed by one multi-file package per skin, each package
// holding the skin's folder (named by its number) with its metrics file and eleven pictures.
namespace qk::online {

// Builds a pack from skin folders named by their numbers ("1" .. "40"); missing numbers below
// the highest are empty entries. The file is written through a scratch name.
Status writeSkinPack(const std::filesystem::path& out,
                     const std::vector<std::filesystem::path>& skinFolders, const pack::Keys& keys);

// The directory of a pack found at `directoryOffset` inside `file`, checked against the size.
Status readSkinPack(const std::filesystem::path& file, std::uint64_t directoryOffset,
                    std::vector<appearance::SkinPackEntry>& entries);

// `getpfpicture`: unpacks skin `number` into `folder` (giving `folder`/number/...).
Status getpfpicture(const std::filesystem::path& file, std::uint64_t directoryOffset, int number,
                    const std::filesystem::path& folder, const pack::Keys& keys);

// Skins by number: 0 none, 1-5 from the skin pack, 20 the book's custom skin file.
inline constexpr int kNoSkin = 0;
inline constexpr int kCustomSkin = 20;
inline constexpr int kPackSkins = 5;

// What a skin paints with: the bytes of its eleven frame pictures (index 0 = picture 1; empty
// where a custom skin leaves an optional one out) and where the buttons and the title go.
struct SkinPictures {
    int number = kNoSkin;
    std::array<std::string, 11> pictures;
    bool custom = false;
    // Pack skins: the metrics line's slots (button sizes come from the pictures).
    std::array<int, 10> metricSlots{};
    // Custom skins: the file's values, and the name it gives itself.
    appearance::SkinMetrics metrics;
    std::string name; // GBK
};

// `getimage` for a pack skin: unpacks skin `number` of the pack at `directoryOffset` in `file`
// into `bookTemp`, reads its metrics line and pictures and deletes the unpacked folder. An error
// (no pack, no such skin, no metrics file, a missing picture) means: keep the ordinary frame.
Status readPackSkin(const std::filesystem::path& file, std::uint64_t directoryOffset, int number,
                    const std::filesystem::path& bookTemp, const pack::Keys& keys,
                    SkinPictures& out);

// `getimagenew`: a custom skin file (".pf") and the pictures beside it ("1.bmp" .. "9.bmp",
// "a.bmp", "b.bmp"; 7 to 9 optional). An error when the file or a required picture is missing.
Status readCustomSkin(const std::filesystem::path& pfFile, SkinPictures& out);

// The custom skin a reader finds in the book's unpacked settings.
std::filesystem::path bookCustomSkinFile(const std::filesystem::path& bookTemp);

} // namespace qk::online
