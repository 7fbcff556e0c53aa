#include "packing/whole_buffer.h"

#include <array>
#include <libdeflate.h>

namespace qk::pack::whole {
namespace {

// Kept across uses: two 2 MiB blocks with their deflate bound fit.
constexpr std::size_t kKeep = 5u << 20;

// zlib's default level is 6, which the whole-buffer levels share.
int wholeLevel(int zlibLevel) {
    return zlibLevel < 0 ? 6 : zlibLevel;
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Media (level 0) and everything else (default level) alternate while importing, so a
// compressor is kept for each level rather than one swapped on every change.
thread_local std::array<std::unique_ptr<libdeflate_compressor, CompressorFree>, 10> tCompressors;
thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> tDecompressor;

libdeflate_compressor* compressor(int level) {
    auto& c = tCompressors[static_cast<std::size_t>(wholeLevel(level))];
    if (!c) c.reset(libdeflate_alloc_compressor(wholeLevel(level)));
    return c.get();
}

} // namespace

bool supportsLevel(int level) {
    return level >= -1 && level <= 9;
}

std::size_t deflateBound(std::size_t n, int level) {
    return libdeflate_zlib_compress_bound(compressor(level), n);
}

std::size_t deflate(const void* in, std::size_t n, int level, void* out, std::size_t room) {
    libdeflate_compressor* c = compressor(level);
    return c ? libdeflate_zlib_compress(c, in, n, out, room) : 0;
}

bool inflate(const void* in, std::size_t n, void* out, std::size_t expected) {
    if (!tDecompressor) tDecompressor.reset(libdeflate_alloc_decompressor());
    if (!tDecompressor) return false;
    // With the exact size given and no size pointer, a stream that holds less fails too.
    return libdeflate_zlib_decompress(tDecompressor.get(), in, n, out, expected, nullptr) ==
           LIBDEFLATE_SUCCESS;
}

std::uint8_t* Scratch::get(std::size_t n) {
    // A buffer grown for one large image is not kept for the small ones after it.
    if (n > size_ || !bytes_ || (size_ > kKeep && n <= kKeep)) {
        bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(n ? n : 1);
        size_ = n;
    }
    return bytes_.get();
}

void Scratch::trim() {
    if (size_ > kKeep) {
        bytes_.reset();
        size_ = 0;
    }
}

} // namespace qk::pack::whole
