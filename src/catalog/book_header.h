#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/record_codec.h"

// The 196-byte book header at the head of a catalog file's inner image. The catalog code uses
// the fields below; every other byte is carried unchanged from load to save.
namespace qk::catalog {

inline constexpr std::size_t kBookHeaderSize = 196;

namespace hdr {
inline constexpr std::size_t kEntryCount = 56;      // int32
inline constexpr std::size_t kTreeTextLength = 136; // int32, packed tree text
inline constexpr std::size_t kRecordSize = 144;     // int32, 376
inline constexpr std::size_t kBinCount = 156;       // int32, recycle-bin entries
inline constexpr std::size_t kBinTextLength = 160;  // int32, packed recycle-bin tree text
inline constexpr std::size_t kJoinDepth = 165;      // levels to descend when joining a catalog
inline constexpr std::size_t kUploadPrefix = 172;   // int32, leading entries already on the server
} // namespace hdr

class BookHeader {
public:
    using Bytes = std::array<std::uint8_t, kBookHeaderSize>;

    BookHeader() { bytes_.fill(0); }
    // Copies up to 196 bytes; the rest stays zero.
    static BookHeader fromBytes(std::string_view src);

    const Bytes& bytes() const { return bytes_; }
    Bytes& bytes() { return bytes_; }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

    std::int32_t entryCount() const { return get(hdr::kEntryCount); }
    void setEntryCount(std::int32_t v) { set(hdr::kEntryCount, v); }
    std::int32_t treeTextLength() const { return get(hdr::kTreeTextLength); }
    void setTreeTextLength(std::int32_t v) { set(hdr::kTreeTextLength, v); }
    std::int32_t recordSize() const { return get(hdr::kRecordSize); }
    void setRecordSize(std::int32_t v) { set(hdr::kRecordSize, v); }
    std::int32_t binCount() const { return get(hdr::kBinCount); }
    void setBinCount(std::int32_t v) { set(hdr::kBinCount, v); }
    std::int32_t binTextLength() const { return get(hdr::kBinTextLength); }
    void setBinTextLength(std::int32_t v) { set(hdr::kBinTextLength, v); }
    std::uint8_t joinDepth() const { return bytes_[hdr::kJoinDepth]; }
    void setJoinDepth(std::uint8_t v) { bytes_[hdr::kJoinDepth] = v; }
    std::int32_t uploadPrefix() const { return get(hdr::kUploadPrefix); }
    void setUploadPrefix(std::int32_t v) { set(hdr::kUploadPrefix, v); }

    bool operator==(const BookHeader& other) const { return bytes_ == other.bytes_; }

private:
    std::int32_t get(std::size_t off) const {
        return RecordReader(std::span<const std::uint8_t>(bytes_)).i32(off);
    }
    void set(std::size_t off, std::int32_t v) {
        RecordWriter(std::span<std::uint8_t>(bytes_)).i32(off, v);
    }
    Bytes bytes_;
};

} // namespace qk::catalog
