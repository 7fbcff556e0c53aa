#include "shell/private_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/file_util.h"

namespace qk::fileutil {

Status writePrivateFileAtomic(const std::filesystem::path& p, std::string_view data) {
    if (p.has_parent_path() && !ensureDir(p.parent_path()))
        return Status::error("cannot create folder " + p.parent_path().string());
    std::filesystem::path scratch = p;
    scratch += "~A";
    int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Status::error("cannot write " + scratch.string() + ": " + std::strerror(errno));
    // A scratch file left by an earlier run keeps its old mode unless it is set here.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        removeQuietly(scratch);
        return Status::error("cannot protect " + scratch.string());
    }
    const char* cur = data.data();
    std::size_t left = data.size();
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

} // namespace qk::fileutil
