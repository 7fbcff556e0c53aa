#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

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

} // namespace qk::online
