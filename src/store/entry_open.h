#pragma once

#include <filesystem>

#include "shell/status.h"
#include "store/entry_save.h"
#include "packing/pack_keys.h"

// Opening an entry data file.
namespace qk::store {

enum class GetPurpose {
    header,        // copy the header into the current header
    headerAndTime, // also read the save time into the current entry
    extract,       // unpack the main file and the resource folder beside `target`
};

struct GetComResult {
    Status status; // unpacking or format errors (the result is then empty)
    // The target file name when the main file was extracted; empty otherwise.
    std::filesystem::path result;
    bool foreignDeleted = false; // the file named another entry and was deleted
};

// `getcomfile`: opens `dataFile` for `purpose`. Full extraction unpacks the items into the
// target's folder (the main file renamed to `target`, folder items below that folder). Every
// stored name goes through the safe-path check; nothing is written outside the target's folder.
GetComResult getcomfile(const std::filesystem::path& target, const std::filesystem::path& dataFile,
                        GetPurpose purpose, CurrentEntry& current, const pack::Keys& keys);

} // namespace qk::store
