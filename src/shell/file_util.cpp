/*
 * Reads whole files and writes files safely: writeFileAtomic fills a scratch file beside the
 * target with the requested mode, flushes it to disk and renames it over the target, removing the
 * scratch file on every failure through removeQuietly. ensureDir supplies the missing parent
 * folders first.
 */
#include "shell/file_util.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qk::fileutil {

bool readFile(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // tellg gives -1 when the stream cannot report a position, so that case fails instead of
    // sizing the buffer from it.
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(out.data(), size);
    // A short read sets eof as well as fail, so it is still reported as success.
    return static_cast<bool>(in) || in.eof();
}

bool ensureDir(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return std::filesystem::is_directory(p, ec);
}

Status writeFileAtomic(const std::filesystem::path& p, std::string_view data, unsigned mode) {
    if (p.has_parent_path() && !ensureDir(p.parent_path()))
        return Status::error("cannot create folder " + p.parent_path().string());
    std::filesystem::path scratch = p;
    // The scratch name is the target plus "~A", in the same folder, so the later rename stays on
    // one file system.
    scratch += "~A";
    // O_NOFOLLOW makes the open fail when a symlink sits at the scratch name, so the write never
    // lands at a link's target.
    int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                    static_cast<mode_t>(mode));
    if (fd < 0)
        return Status::error("cannot write " + scratch.string() + ": " + std::strerror(errno));
    // A scratch file left by an earlier run keeps its old mode unless it is set here.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        ::close(fd);
        removeQuietly(scratch);
        return Status::error("cannot set the mode of " + scratch.string());
    }
    const char* cur = data.data();
    std::size_t left = data.size();
    // write may store fewer bytes than asked or be interrupted; the loop advances by what was
    // written and retries on EINTR until every byte is out.
    while (left > 0) {
        ssize_t n = ::write(fd, cur, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            removeQuietly(scratch);
            return Status::error("cannot write " + scratch.string() + ": " + std::strerror(err));
        }
        cur += n;
        left -= static_cast<std::size_t>(n);
    }
    // fsync comes before the rename so the new content is on disk before the name points at it.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        removeQuietly(scratch);
        return Status::error("cannot finish " + scratch.string());
    }
    std::error_code ec;
    std::filesystem::rename(scratch, p, ec);
    if (ec) {
        removeQuietly(scratch);
        return Status::error("cannot replace " + p.string() + ": " + ec.message());
    }
    return {};
}

void removeQuietly(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
}

} // namespace qk::fileutil
