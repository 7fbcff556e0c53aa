#pragma once

#include <filesystem>
#include <string_view>

#include "shell/status.h"

namespace qk::fileutil {

// Like writeFileAtomic, but the file is readable and writable by its owner only (mode 0600),
// from the first byte on: for files that carry account data (server configurations).
Status writePrivateFileAtomic(const std::filesystem::path& p, std::string_view data);

} // namespace qk::fileutil
