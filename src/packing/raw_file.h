#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// A file descriptor with positioned reads and writes, closed on destruction. The packers read
// and write through it in bounded chunks instead of loading whole files.
namespace qk::pack {

class RawFile {
public:
    enum class Open {
        read,         // existing file, read only
        update,       // existing file, read and write
        create,       // create or truncate, read and write
        createOrOpen, // open for read and write, created when missing
    };

    RawFile() = default;
    RawFile(const std::filesystem::path& p, Open how);
    ~RawFile();
    RawFile(RawFile&& other) noexcept;
    RawFile& operator=(RawFile&& other) noexcept;
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // errno text of the failed open, for messages.
    const std::string& openError() const { return openError_; }

    // Current size; -1 when it cannot be read.
    std::int64_t size() const;
    // Reads exactly n bytes at off; false on error or a short file.
    bool readAt(std::uint64_t off, void* buf, std::size_t n) const;
    // Reads up to n bytes at off; the count read, or -1 on error.
    std::int64_t readSome(std::uint64_t off, void* buf, std::size_t n) const;
    bool writeAt(std::uint64_t off, const void* buf, std::size_t n);
    bool truncate(std::uint64_t size);
    void close();

private:
    int fd_ = -1;
    std::string openError_;
};

// A writer that appends at a running position of a RawFile.
class FileAppender {
public:
    FileAppender(RawFile& file, std::uint64_t pos) : file_(file), pos_(pos) {}
    bool write(const void* buf, std::size_t n) {
        if (!file_.writeAt(pos_, buf, n)) return false;
        pos_ += n;
        return true;
    }
    std::uint64_t pos() const { return pos_; }
    RawFile& file() { return file_; }

private:
    RawFile& file_;
    std::uint64_t pos_;
};

} // namespace qk::pack
