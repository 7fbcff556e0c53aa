/*
 * Delegates to writeFileAtomic, passing owner-only mode 0600 as its third argument.
 */
#include "shell/private_file.h"

#include "shell/file_util.h"

namespace qk::fileutil {

Status writePrivateFileAtomic(const std::filesystem::path& p, std::string_view data) {
    return writeFileAtomic(p, data, 0600);
}

} // namespace qk::fileutil
