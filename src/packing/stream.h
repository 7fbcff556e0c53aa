#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "packing/image.h"
#include "shell/status.h"

// The multi-block stream: a source above 2 MiB is cut into 2 MiB blocks, each packed on its
// own and introduced by the block marker and the int32 length of its image. A source of at most
// 2 MiB is a single image without marker.
namespace qk::pack {

inline constexpr std::uint64_t kBlockSize = 2097152;
// Byte i, counting from 1, is i*i + 9*i + 10.
inline constexpr std::array<std::uint8_t, 8> kBlockMarker = {0x14, 0x20, 0x2E, 0x3E,
                                                             0x50, 0x64, 0x7A, 0x92};
inline constexpr std::size_t kBlockHead = 12; // marker + int32 image length

// Packs `source` as a single image or a multi-block stream into `out`; `written` gets the
// number of bytes appended. Memory in use stays bounded by one block.
Status packStreamTo(const ByteRegion& source, const Scheme& scheme, int level, FileAppender& out,
                    std::uint64_t& written);

struct StreamUnpacked {
    bool multiBlock = false;
    std::uint64_t bytes = 0; // unpacked bytes handed to the sink
};

// What handing bytes to a sink costs, which decides how blocks are shared with the helper
// thread: `little` (memory) has both threads inflate; `writes` (a file) has the helper inflate
// while the caller writes.
enum class SinkCost { little, writes };

// Unpacks a single image or a multi-block stream occupying `data`.
Status unpackStreamFrom(const ByteRegion& data, const Scheme& scheme, const ByteSink& sink,
                        StreamUnpacked& result, SinkCost cost = SinkCost::little);

// True when `data` starts with the block marker.
bool startsWithBlockMarker(const ByteRegion& data);

// Number of well-formed marked blocks at the start of `data` (0 for a single image).
std::uint64_t countBlocks(const ByteRegion& data);

// Packs a source of known length that arrives in pieces, to the same bytes packStream gives
// for the whole: each 2 MiB block is packed once it is complete, so the source never has to
// exist in one buffer. Appends to `out`.
class StreamPacker {
public:
    StreamPacker(std::uint64_t total, const Scheme& scheme, int level, std::string& out);
    void append(std::string_view bytes);
    // Packs what is left; an error when the bytes appended were not `total`.
    Status finish();

private:
    void flush();

    std::uint64_t total_;
    std::uint64_t received_ = 0;
    Scheme scheme_;
    int level_;
    std::string& out_;
    std::string bufs_[2]; // two blocks are packed at a time
    int cur_ = 0;
    Status status_;
};

// In-memory forms.
std::string packStream(std::string_view bytes, const Scheme& scheme, int level = kDefaultLevel);
Status unpackStream(std::string_view data, const Scheme& scheme, std::string& out);

} // namespace qk::pack
