#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"
#include "packing/pack_keys.h"

// Multi-file packages of whole folders (the book's "db" settings folder, the page template):
// an int32 0, then the items of the entry data file's payload (file items, folder items with
// the relative path, the end item). Readers unpack them with `getallfile`.
namespace qk::online {

// Trailer of the settings package: the format byte and the upload time (9 bytes).
inline constexpr std::size_t kTrailerSize = 9;

// Writes the package of `folder` (its files, then each sub-folder in listing order) to `out`
// from its current end. Top-level names in `leaveOut` are skipped. Returns the bytes written.
Status writeFolderPackage(const std::filesystem::path& folder, const std::filesystem::path& out,
                          const pack::Keys& keys, const std::vector<std::string>& leaveOut,
                          std::uint64_t* written = nullptr);

// The 9-byte trailer: format byte 2 and `time`.
std::string packageTrailer(double time);

// `getallfile`: unpacks the package items found from `startOffset` (for at most `length` bytes,
// 0: to the end of the file) into `folder`. A folder item makes its relative path the current
// folder; the first file unpacked into `folder` itself is answered in `mainFile`. Every stored
// name must be a plain relative name: anything else ends the walk with an error and nothing is
// written outside `folder`. Mode 20 stops at the first folder item and puts "ser" in front of
// file names.
Status getallfile(const std::filesystem::path& folder, const std::filesystem::path& package,
                  std::filesystem::path* mainFile, std::uint64_t length, int mode,
                  std::uint64_t startOffset, const pack::Keys& keys);

} // namespace qk::online
