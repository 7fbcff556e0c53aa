#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

namespace qk::fileutil {

// Reads a whole file; false when it cannot be opened or read.
bool readFile(const std::filesystem::path& p, std::string& out);

// Writes through a scratch name beside the target and renames it into place, so a failure
// leaves the previous file intact. Creates missing parent folders. `mode` is the file's
// permission bits from the first byte on (0600 for files that carry account data).
Status writeFileAtomic(const std::filesystem::path& p, std::string_view data,
                       unsigned mode = 0644);

// Creates a folder and its parents; true when it exists afterwards.
bool ensureDir(const std::filesystem::path& p);

// Removes a file, ignoring failures (cleanup paths never stop the program).
void removeQuietly(const std::filesystem::path& p);

} // namespace qk::fileutil
