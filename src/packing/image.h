#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "packing/pack_keys.h"
#include "packing/pack_level.h"
#include "packing/raw_file.h"
#include "packing/whole_buffer.h"
#include "shell/status.h"

// One packed image: int32 unpacked length, zlib stream, 10-byte trailer, scrambled head.
// The engine reads its source and writes its output in bounded chunks, so files of any size
// pass through with a fixed amount of memory.
namespace qk::pack {

// The int32 length prefix limits one image's source.
inline constexpr std::uint64_t kMaxImageSource = 0x7FFFFFFF;

// A byte range to read from: a memory buffer or a region of an open file.
class ByteRegion {
public:
    static ByteRegion memory(std::string_view bytes);
    static ByteRegion file(const RawFile& f, std::uint64_t offset, std::uint64_t length);

    std::uint64_t size() const { return size_; }
    bool read(std::uint64_t off, void* buf, std::size_t n) const;
    // The bytes themselves when the region is in memory; nullptr for a file region.
    const char* direct() const { return mem_; }
    ByteRegion sub(std::uint64_t off, std::uint64_t len) const;

private:
    const char* mem_ = nullptr;
    const RawFile* file_ = nullptr;
    std::uint64_t base_ = 0;
    std::uint64_t size_ = 0;
};

// Receives unpacked bytes in order; returning false stops the unpacking with an error.
using ByteSink = std::function<bool(const char* data, std::size_t n)>;

// Where the packer writes one image: appends, plus a patch of bytes already written (the head
// is scrambled once the image's total length is known).
class ImageOutput {
public:
    virtual ~ImageOutput() = default;
    virtual bool write(const void* buf, std::size_t n) = 0;
    virtual bool patch(std::uint64_t offsetInImage, const void* buf, std::size_t n) = 0;
};

// Appends to a string; offsets count from the string's size at construction.
class StringImageOutput final : public ImageOutput {
public:
    explicit StringImageOutput(std::string& out) : out_(out), base_(out.size()) {}
    bool write(const void* buf, std::size_t n) override;
    bool patch(std::uint64_t offsetInImage, const void* buf, std::size_t n) override;

private:
    std::string& out_;
    std::size_t base_;
};

// Writes at the appender's position; offsets count from that position at construction.
class FileImageOutput final : public ImageOutput {
public:
    explicit FileImageOutput(FileAppender& out) : out_(out), base_(out.pos()) {}
    bool write(const void* buf, std::size_t n) override { return out_.write(buf, n); }
    bool patch(std::uint64_t offsetInImage, const void* buf, std::size_t n) override {
        return out_.file().writeAt(base_ + offsetInImage, buf, n);
    }

private:
    FileAppender& out_;
    std::uint64_t base_;
};

// Packs all of `source` as one image into `out`; `written` gets the image length with trailer.
Status packImageTo(const ByteRegion& source, const Scheme& scheme, int level, ImageOutput& out,
                   std::uint64_t& written);

// Unpacks one image (all of `image`). An image whose trailer is not recognised is taken as
// unscrambled and without trailer. `unpacked` gets the number of bytes handed to `sink`.
Status unpackImageFrom(const ByteRegion& image, const Scheme& scheme, const ByteSink& sink,
                       std::uint64_t& unpacked);

// Inflates one image in a single call into `out` (`n` bytes), for a caller that hands the work
// to another thread. False when the image is too large for that or anything is wrong with it;
// unpackImageFrom then gives the reason.
bool unpackImageWhole(const ByteRegion& image, const Scheme& scheme, whole::Scratch& out,
                      std::size_t& n);

// In-memory forms.
std::string packImage(std::string_view bytes, const Scheme& scheme, int level = kDefaultLevel);
Status unpackImage(std::string_view image, const Scheme& scheme, std::string& out);

// The salt of the next image packed on this thread is `salt` (tests only; reset after use).
void forceNextSalt(std::uint8_t salt);

} // namespace qk::pack
