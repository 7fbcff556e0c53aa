/*
 * Wraps a POSIX file descriptor whose reads and writes go through pread and pwrite at explicit
 * positions, so they never move a shared file offset and their call order does not matter. The
 * constructor opens in one of four modes and turns away folders, keeping an error text for
 * messages; each other method checks the descriptor first and reports failure instead of using a
 * closed handle. Moving hands the descriptor over and leaves the source closed, so exactly one
 * object closes it.
 */
#include "packing/raw_file.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qk::pack {

RawFile::RawFile(const std::filesystem::path& p, Open how) {
    int flags = O_CLOEXEC;
    switch (how) {
    case Open::read:
        flags |= O_RDONLY;
        break;
    case Open::update:
        flags |= O_RDWR;
        break;
    case Open::create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case Open::createOrOpen:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    // open is retried when a signal interrupts it; any other failure keeps the errno text.
    do {
        fd_ = ::open(p.c_str(), flags, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        openError_ = std::strerror(errno);
        return;
    }
    struct stat st {};
    // Opening a folder read-only can succeed, so the result is checked with fstat; the object is
    // then left closed and isOpen() is false.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        close();
        openError_ = "is a folder";
    }
}

RawFile::~RawFile() {
    close();
}

RawFile::RawFile(RawFile&& other) noexcept
    : fd_(other.fd_), openError_(std::move(other.openError_)) {
    other.fd_ = -1;
}

RawFile& RawFile::operator=(RawFile&& other) noexcept {
    // Without this guard a self-move would close its own descriptor and then keep the closed
    // number.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        openError_ = std::move(other.openError_);
        other.fd_ = -1;
    }
    return *this;
}

void RawFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::int64_t RawFile::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// pread may return fewer bytes than asked, so the loop continues from where it stopped; a return
// of 0 is end of file. Example: a 10-byte file read at offset 6 for 8 bytes returns 4.
std::int64_t RawFile::readSome(std::uint64_t off, void* buf, std::size_t n) const {
    if (fd_ < 0) return -1;
    auto* out = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<std::int64_t>(done);
}

// A short count from readSome, as in a file that ends early, counts as failure.
bool RawFile::readAt(std::uint64_t off, void* buf, std::size_t n) const {
    return readSome(off, buf, n) == static_cast<std::int64_t>(n);
}

// pwrite may write only part of a piece, so each pass resumes at the first unwritten byte.
bool RawFile::writeAt(std::uint64_t off, const void* buf, std::size_t n) {
    if (fd_ < 0) return false;
    // Written in pieces: measured here, one 2 MiB write into the page cache took several times
    // as long as the same bytes in 256 KiB writes.
    constexpr std::size_t kPiece = 256 * 1024;
    const auto* in = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w =
            ::pwrite(fd_, in + done, std::min(kPiece, n - done), static_cast<off_t>(off + done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// The descriptor must be writable, which the read mode does not give.
bool RawFile::truncate(std::uint64_t size) {
    return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

} // namespace qk::pack
