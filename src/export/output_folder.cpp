/*
 * Gives a folder export a scratch folder beside its target. The result moves into the target only
 * on commit, and until then the destructor deletes the scratch tree.
 */
#include "export/output_folder.h"

#include <system_error>
#include <unistd.h>

#include "shell/file_util.h"

namespace qk::exports {

namespace fs = std::filesystem;

OutputFolder::OutputFolder(fs::path target) : target_(std::move(target)) {
    fs::path t = target_.lexically_normal();
    // A trailing separator leaves an empty filename, so "out/" is treated as "out" and its scratch
    // folder becomes ".~out.<pid>.part" beside it.
    if (t.filename().empty()) t = t.parent_path();
    target_ = t;
    scratch_ = t.parent_path() /
               (".~" + t.filename().string() + "." + std::to_string(::getpid()) + ".part");
}

OutputFolder::~OutputFolder() {
    if (committed_) return;
    std::error_code ec;
    fs::remove_all(scratch_, ec);
}

Status OutputFolder::open() {
    std::error_code ec;
    // Leftovers from an earlier run under the same scratch name are removed first.
    fs::remove_all(scratch_, ec);
    if (!fileutil::ensureDir(scratch_)) return Status::error("cannot create " + scratch_.string());
    return {};
}

Status OutputFolder::commit() {
    std::error_code ec;
    // If the target is absent, the whole scratch folder is renamed in one step. Otherwise, or if
    // that rename fails, its top-level items are moved one by one, and each replaces any item of
    // the same name.
    if (!fs::exists(target_, ec)) {
        fs::rename(scratch_, target_, ec);
        if (!ec) {
            committed_ = true;
            return {};
        }
    }
    if (!fileutil::ensureDir(target_)) return Status::error("cannot create " + target_.string());
    for (const auto& item : fs::directory_iterator(scratch_, ec)) {
        const fs::path to = target_ / item.path().filename();
        fs::remove_all(to, ec);
        fs::rename(item.path(), to, ec);
        if (ec) return Status::error("cannot write " + to.string() + ": " + ec.message());
    }
    fs::remove_all(scratch_, ec);
    committed_ = true;
    return {};
}

} // namespace qk::exports
