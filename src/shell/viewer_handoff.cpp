#include "shell/viewer_handoff.h"

#include <cerrno>
#include <charconv>
#include <signal.h>
#include <string>

#include "shell/file_util.h"

namespace fs = std::filesystem;

namespace qk {
namespace {

constexpr const char* kFolder = "viewers";

bool processRuns(long pid) {
    if (pid <= 0) return false;
    // EPERM: it runs under another user, which cannot own a folder here but is not ours to
    // judge either.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

fs::path handedFilesFolder(const fs::path& temp, long pid) {
    return temp / kFolder / std::to_string(pid);
}

fs::path handOver(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    if (folder.empty() || !fs::is_regular_file(file, ec) || !fileutil::ensureDir(folder))
        return file;
    const fs::path target = folder / file.filename();
    if (fs::equivalent(target, file, ec)) return target;
    // A viewer that holds the older file keeps reading it after the unlink.
    fs::remove(target, ec);
    fs::create_hard_link(file, target, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
    }
    return ec ? file : target;
}

int sweepHandedFiles(const fs::path& temp, long ownPid) {
    int removed = 0;
    std::error_code ec;
    const fs::path root = temp / kFolder;
    if (temp.empty() || !fs::is_directory(root, ec)) return 0;
    for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
        const std::string name = e.path().filename().string();
        long pid = 0;
        const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
        const bool isPid = err == std::errc() && end == name.data() + name.size();
        // Anything that is not a run's folder is not ours to keep either.
        if (isPid && (pid == ownPid || processRuns(pid))) continue;
        std::error_code rec;
        if (e.is_symlink(rec))
            fs::remove(e.path(), rec);
        else
            fs::remove_all(e.path(), rec);
        if (!rec) ++removed;
    }
    return removed;
}

} // namespace qk
