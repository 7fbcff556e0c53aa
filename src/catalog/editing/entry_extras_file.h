#pragma once

#include <filesystem>
#include <string_view>

#include "catalog/properties/property_model.h"
#include "shell/status.h"

// What the property panel keeps for an entry outside its record: the program link of
// "25.链接外部文件", the music of "20.当前目录视频、音乐" and the direct web address of
// "50.直接链接网址". One INI file per book, a section per entry id (GBK texts). The linked
// outside file is not kept here: its ".out" file beside the entry data file names it.
namespace qk::catalog {

// <book folder>/db/mlextras.ini
std::filesystem::path entryExtrasFile(const std::filesystem::path& bookFolder);

// The entry's extras; a missing file or section gives empty texts.
EntryExtras readEntryExtras(const std::filesystem::path& file, std::string_view entryIdGbk);

// Stores the program link, music and web address of the entry (empty texts remove their keys,
// an entry left without any loses its section). `linkedFile` is ignored.
Status writeEntryExtras(const std::filesystem::path& file, std::string_view entryIdGbk,
                        const EntryExtras& extras);

} // namespace qk::catalog
