/*
 * Copies a folder tree. It walks `from` recursively, skipping folders it may not read, and
 * recreates each folder and file under `to` at the same relative path, overwriting existing files.
 * Symbolic links are resolved, and only a link ending at a regular file inside `allowedRoot` is
 * copied, as that file's content. A failed copy records an error and the copy goes on, while a
 * listing error ends it.
 */
#include "import/localise/folder_copy.h"

#include <system_error>

#include "shell/file_util.h"
#include "shell/folders.h"

namespace qk::import::localise {
namespace fs = std::filesystem;

Status copyfiles(const fs::path& from, const fs::path& to, const fs::path& allowedRoot) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return Status::error("no folder " + from.string());
    if (!fileutil::ensureDir(to)) return Status::error("cannot create " + to.string());
    // The root is made canonical so it compares with the canonical targets of links.
    const fs::path root = fs::weakly_canonical(allowedRoot, ec);
    Status result;
    fs::recursive_directory_iterator it(from, fs::directory_options::skip_permission_denied, ec);
    if (ec) return Status::error("cannot read " + from.string() + ": " + ec.message());
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            result = Status::error("cannot read " + from.string() + ": " + ec.message());
            break;
        }
        const fs::directory_entry& e = *it;
        fs::path rel = e.path().lexically_relative(from);
        fs::path target = to / rel;
        std::error_code ec2;
        if (e.is_symlink(ec2)) {
            fs::path real = fs::canonical(e.path(), ec2);
            if (ec2 || !fs::is_regular_file(real, ec2) || !pathInside(real, root)) continue;
            if (!fs::copy_file(real, target, fs::copy_options::overwrite_existing, ec2))
                result = Status::error("cannot copy " + e.path().string());
            continue;
        }
        if (e.is_directory(ec2)) {
            fileutil::ensureDir(target);
        } else if (e.is_regular_file(ec2)) {
            if (!fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec2))
                result = Status::error("cannot copy " + e.path().string() + ": " + ec2.message());
        }
    }
    return result;
}

} // namespace qk::import::localise
