#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/status.h"
#include "store/entry_header.h"
#include "packing/raw_file.h"

namespace qk::catalog {
class EntryRecord;
}

// The entry data file: format byte 2, the save time (double), the header length 248, the
// 248-byte header, then the payload (absent for an entry saved without content).
namespace qk::store {

inline constexpr std::uint8_t kDataFormat = 2;
inline constexpr std::size_t kPrefixSize = 13;
inline constexpr std::uint64_t kPayloadOffset = kPrefixSize + kHeaderSize; // 261
// Data length of an entry saved without content: 248 + 4.
inline constexpr std::int32_t kEmptyDataLength = 252;

// Working folder + data subfolder + entry id. nullopt (with the reason) when the stored id or
// subfolder does not make a plain name inside the working folder.
std::optional<std::filesystem::path> dataFilePath(const std::filesystem::path& working,
                                                  const catalog::EntryRecord& record,
                                                  std::string* why = nullptr);
std::optional<std::filesystem::path> dataFilePath(const std::filesystem::path& working,
                                                  std::uint8_t subfolder,
                                                  std::string_view entryIdGbk,
                                                  std::string* why = nullptr);

// The name of a content file without its extension: the part of the file name before the first
// occurrence of its extension text, with a trailing "_ytmpf" removed; kinds 1 and 2 append
// ".files" (the resource folder of an HTML page); kinds 2 and 5 first drop the folder part.
// Works on file-system (UTF-8) names; '/' and '\' both separate folders.
std::string getnoextfile(std::string_view fileName, int kind);

struct DataFilePrefix {
    std::uint8_t format = 0;
    double saveTime = 0;
    std::int32_t headerLength = 0;
    EntryHeader header;
    std::uint64_t payloadOffset = 0; // 13 + header length
    std::uint64_t fileSize = 0;
};

// Reads and checks the prefix and header against the file's size.
Status readDataFilePrefix(const pack::RawFile& file, DataFilePrefix& out);

// Writes format byte 2, the save time, the length 248 and the header at offset 0.
bool writeDataFilePrefix(pack::RawFile& file, double saveTime, const EntryHeader& header);

} // namespace qk::store
