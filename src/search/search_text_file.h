#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/entry_record.h"
#include "packing/pack_keys.h"
#include "shell/status.h"
#include "store/entry_header.h"

// The search text file of an entry (data file name + "~s"): the entry's plain text packed, so
// that a reader searches a page without fetching the page. Layout, little-endian:
//   0 format byte (2) | 1 double: made at | 9 int32: payload length | 13 int32: 248 |
//   17 the entry data header (+36 payload length, +160 time written) | 265 one file item
//   ("htmlftxt" + entry index, the text packed as one image).
namespace qk::search {

inline constexpr std::string_view kSearchSuffix = "~s";
inline constexpr std::size_t kSearchPayloadOffset = 265;
inline constexpr std::string_view kSearchItemName = "htmlftxt";

std::filesystem::path searchTextPath(const std::filesystem::path& dataFile);

// The date-time at offset 1 of a search text file; nothing when it cannot be read.
std::optional<double> searchTextTime(const std::filesystem::path& file);

// `savesearchdataweb` for the file itself: writes `textGbk` with `header` (the entry's data
// header as read from its data file) made at `now`, through a scratch name.
Status writeSearchTextFile(const std::filesystem::path& file, store::EntryHeader header,
                           std::string_view textGbk, std::size_t entryIndex, const pack::Keys& keys,
                           double now);

// Then the record: byte 348 = 0 (not on the server), bytes 368..375 = `now`.
void markSearchTextMade(catalog::EntryRecord& record, double now);

// The text of a search text file; every length is checked against the file.
Status readSearchTextFile(const std::filesystem::path& file, const pack::Keys& keys,
                          std::string& textGbk);

} // namespace qk::search
