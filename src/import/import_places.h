#pragma once

#include <filesystem>

// Where the last imports came from, kept in the book's "saveinifile.ini", section "dlfile":
// "dlfile1" the first file of the last file import (the file dialog starts there), "dlfiles" the
// last imported folder. Paths are stored as GBK text.
namespace qk::import {

struct ImportPlaces {
    std::filesystem::path firstFile;
    std::filesystem::path folder;
};

ImportPlaces loadImportPlaces(const std::filesystem::path& saveinifile);
bool rememberImportFile(const std::filesystem::path& saveinifile,
                        const std::filesystem::path& firstFile);
bool rememberImportFolder(const std::filesystem::path& saveinifile,
                          const std::filesystem::path& folder);

} // namespace qk::import
