#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"
#include "packing/pack_keys.h"
#include "packing/raw_file.h"

// The payload of an entry data file: an int32 0, items (file, folder) and the end item. Each
// item starts with a 10-byte item header whose byte 0 is the kind.
namespace qk::store {

inline constexpr std::uint8_t kItemFolder = 1;
inline constexpr std::uint8_t kItemFile = 2;
inline constexpr std::uint8_t kItemEnd = 100;
inline constexpr std::size_t kItemHeaderSize = 10;
// Folder items hold relative paths below this length.
inline constexpr std::size_t kMaxFolderName = 256;
// Files whose name holds this text stay out of the payload.
inline constexpr std::string_view kNoSaveMark = "noqksave";
inline constexpr std::string_view kYtmpfMark = "_ytmpf";
// Shown after a folder name that is too long (through the error log).
inline constexpr const char* kFolderNameTooLongText = "目录名太长!";

// The name a main file is stored under (GBK): a name holding "_ytmpf" becomes the part before
// it + ".htm"; any other name is kept.
std::string storedMainName(std::string_view fileNameGbk);

// The resource folder to save with a main file, given the ".files" name the caller computed:
// that folder when it exists, else the same name with "_files", else none.
std::optional<std::filesystem::path> findResourceFolder(const std::filesystem::path& filesName);

// Directory-listing order: names compared without ASCII case, then byte for byte.
bool listingLess(std::string_view a, std::string_view b);

struct PayloadResult {
    Status status;
    // Bytes written after the payload's leading 4-byte field; 0 = nothing appended at all.
    std::uint64_t bytes = 0;
    // Things left out or cut short, for the error log (UTF-8): "<folder>目录名太长!", names
    // that cannot be stored.
    std::vector<std::string> warnings;
};

// Appends the payload for `mainFile` and its resource folder (`resourceFolder` = the ".files"
// name, empty for none) at `out`. A missing main file writes nothing and returns 0.
PayloadResult saveallfile(pack::FileAppender& out, const std::filesystem::path& mainFile,
                          const std::filesystem::path& resourceFolder, const pack::Keys& keys);

struct PayloadItem {
    std::uint8_t kind = 0;
    std::string name;             // GBK, as stored (file name, or relative folder path)
    std::uint64_t dataOffset = 0; // file items: packed data position in the file
    std::uint64_t dataLength = 0; // file items: packed length
};

// Walks the items from `start` (just after the leading int32) while the kind is 1 or 2, the file
// has not ended and, when `limit` is not 0, the read position stays below `limit`. Every
// length is checked against the file's size; `visit` may stop the walk with an error.
Status readPayloadItems(const pack::RawFile& file, std::uint64_t start, std::uint64_t limit,
                        const std::function<Status(const PayloadItem&)>& visit);

} // namespace qk::store
