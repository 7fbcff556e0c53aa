#include "packing/stream.h"

#include <algorithm>
#include <cstring>

namespace qk::pack {
namespace {

void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t getLe32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | p[i];
    return static_cast<std::int32_t>(v);
}

// Output sink that writes either to a file appender or a string.
template <class Write>
Status packBlocks(const ByteRegion& source, const Scheme& scheme, int level, Write&& write,
                  std::uint64_t& written) {
    written = 0;
    if (source.size() <= kBlockSize) {
        std::string image;
        StringImageOutput o(image);
        std::uint64_t n = 0;
        if (Status st = packImageTo(source, scheme, level, o, n); !st) return st;
        if (!write(image.data(), image.size())) return Status::error("cannot write packed data");
        written = image.size();
        return {};
    }
    std::string block;
    block.reserve(kBlockSize + kBlockSize / 64 + 64);
    for (std::uint64_t pos = 0; pos < source.size(); pos += kBlockSize) {
        block.clear();
        std::uint8_t head[kBlockHead];
        std::memcpy(head, kBlockMarker.data(), kBlockMarker.size());
        block.append(reinterpret_cast<const char*>(head), kBlockHead);
        StringImageOutput o(block);
        std::uint64_t n = 0;
        if (Status st = packImageTo(source.sub(pos, kBlockSize), scheme, level, o, n); !st)
            return st;
        putLe32(reinterpret_cast<std::uint8_t*>(block.data()) + 8, static_cast<std::uint32_t>(n));
        if (!write(block.data(), block.size())) return Status::error("cannot write packed data");
        written += block.size();
    }
    return {};
}

} // namespace

Status packStreamTo(const ByteRegion& source, const Scheme& scheme, int level, FileAppender& out,
                    std::uint64_t& written) {
    return packBlocks(
        source, scheme, level, [&out](const char* d, std::size_t n) { return out.write(d, n); },
        written);
}

bool startsWithBlockMarker(const ByteRegion& data) {
    std::uint8_t m[8];
    return data.size() >= 8 && data.read(0, m, 8) && std::equal(m, m + 8, kBlockMarker.begin());
}

Status unpackStreamFrom(const ByteRegion& data, const Scheme& scheme, const ByteSink& sink,
                        StreamUnpacked& result) {
    result = {};
    if (!startsWithBlockMarker(data)) return unpackImageFrom(data, scheme, sink, result.bytes);
    result.multiBlock = true;
    std::uint64_t pos = 0;
    do {
        std::uint8_t head[kBlockHead];
        if (data.size() - pos < kBlockHead || !data.read(pos, head, kBlockHead))
            return Status::error("packed stream is truncated");
        std::int32_t len = getLe32(head + 8);
        if (len < 0 || static_cast<std::uint64_t>(len) > data.size() - pos - kBlockHead)
            return Status::error("packed block is longer than the data");
        std::uint64_t n = 0;
        if (Status st = unpackImageFrom(data.sub(pos + kBlockHead, static_cast<std::uint64_t>(len)),
                                        scheme, sink, n);
            !st)
            return st;
        result.bytes += n;
        pos += kBlockHead + static_cast<std::uint64_t>(len);
    } while (pos < data.size() && startsWithBlockMarker(data.sub(pos, data.size() - pos)));
    // Blocks fill their stream exactly; anything else after the last one is damage.
    if (pos != data.size()) return Status::error("packed stream has bytes that are not a block");
    return {};
}

std::string packStream(std::string_view bytes, const Scheme& scheme, int level) {
    std::string out;
    std::uint64_t written = 0;
    Status st = packBlocks(
        ByteRegion::memory(bytes), scheme, level,
        [&out](const char* d, std::size_t n) {
            out.append(d, n);
            return true;
        },
        written);
    if (!st) return {};
    return out;
}

Status unpackStream(std::string_view data, const Scheme& scheme, std::string& out) {
    out.clear();
    StreamUnpacked r;
    Status st = unpackStreamFrom(
        ByteRegion::memory(data), scheme,
        [&out](const char* d, std::size_t n) {
            out.append(d, n);
            return true;
        },
        r);
    if (!st) out.clear();
    return st;
}

} // namespace qk::pack
