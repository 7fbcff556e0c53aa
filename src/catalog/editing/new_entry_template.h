#pragma once

#include <filesystem>

// The new-entry template "mlmodefile" in the temp work folder: its content becomes the content
// of entries added from the menu.
namespace qk::catalog {

struct NewEntryTemplate {
    std::filesystem::path file; // "mlmodefile" + the first extension found, else ".txt"
    bool exists = false;
};

// Looks for "mlmodefile" with ".txt", ".htm", ".doc", ".xls", in that order.
NewEntryTemplate findNewEntryTemplate(const std::filesystem::path& tempWorkFolder);

} // namespace qk::catalog
