#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Deflate and inflate of whole buffers in one call, producing and reading ordinary zlib streams.
// Faster than zlib's streaming interface; used wherever the whole input and the output size are
// at hand (blocks, small images, the catalog's inner image). Each thread keeps its own
// compressors and decompressor.
namespace qk::pack::whole {

// Sources up to this size are packed and unpacked whole; larger single images stream.
inline constexpr std::size_t kMaxWhole = 8u << 20;

// True for the levels a whole-buffer deflate takes: zlib's -1 (its default) and 0..9.
bool supportsLevel(int level);

// Room the output of deflate() may need for `n` source bytes at `level`.
std::size_t deflateBound(std::size_t n, int level);

// Deflates `n` bytes as one zlib stream at zlib's `level` into `out` (room bytes); returns the
// stream's length, 0 on failure.
std::size_t deflate(const void* in, std::size_t n, int level, void* out, std::size_t room);

// Inflates the zlib stream in `in` (bytes after its end are ignored) into exactly `expected`
// bytes at `out`; false when the stream is damaged or holds any other amount.
bool inflate(const void* in, std::size_t n, void* out, std::size_t expected);

// Uninitialised scratch bytes kept for reuse across calls. Memory beyond two blocks' worth is
// given back by trim(), or by the next request that needs no more than that.
class Scratch {
public:
    std::uint8_t* get(std::size_t n);
    const std::uint8_t* data() const { return bytes_.get(); }
    void trim();

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

} // namespace qk::pack::whole
