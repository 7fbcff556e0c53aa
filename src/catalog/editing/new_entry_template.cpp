/*
 * Returns the first existing template file, trying each extension in order, or else the .txt path
 * marked missing.
 */
#include "catalog/editing/new_entry_template.h"

#include <system_error>

namespace qk::catalog {

NewEntryTemplate findNewEntryTemplate(const std::filesystem::path& tempWorkFolder) {
    static constexpr const char* kExtensions[] = {".txt", ".htm", ".doc", ".xls"};
    for (const char* ext : kExtensions) {
        std::filesystem::path p = tempWorkFolder / (std::string("mlmodefile") + ext);
        // A filesystem error counts as "not found" instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return {p, true};
    }
    return {tempWorkFolder / "mlmodefile.txt", false};
}

} // namespace qk::catalog
