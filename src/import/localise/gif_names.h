#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/status.h"

namespace qk::import::localise {

struct GifRenameResult {
    Status status;
    std::vector<std::string> renamed; // the new names (GBK)
};

// `N36Click` ("当前目录网页gif后缀整理成jpg") on a page file: every ".gif" name listed in the
// resource folder's "qkimagelist.txt" is replaced by the same name with ".jpg" in the page, in
// that list and in "qklinklist.txt", and the file is renamed. Only the name changes, not the
// picture data. Listed names that are not plain names inside the folder are left alone.
// Storing the page again is the caller's part.
GifRenameResult gifnamestojpg(const std::filesystem::path& page);

} // namespace qk::import::localise
