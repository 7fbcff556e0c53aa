#pragma once

#include <filesystem>
#include <string>

#include "store/entry_open.h"

namespace qk::store {

// Full extraction (`getcomfile`) with the main file's bytes in `mainFile` instead of on disk;
// the resource folder still goes beside `target`. For callers that change the file before
// writing it, so it is written once.
GetComResult getcomfileToMemory(const std::filesystem::path& target,
                                const std::filesystem::path& dataFile, const pack::Keys& keys,
                                std::string& mainFile);

} // namespace qk::store
