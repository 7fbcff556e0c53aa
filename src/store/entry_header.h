#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/record_codec.h"

namespace qk::catalog {
class EntryRecord;
}

// The 248-byte entry data header at offset 13 of every entry data file. Named bytes have
// accessors; the display bytes the viewers own are carried unchanged.
namespace qk::store {

inline constexpr std::size_t kHeaderSize = 248;

namespace hdr {
inline constexpr std::size_t kImportZero0 = 0;   // int32, 0 after an import
inline constexpr std::size_t kFresh13 = 13;      // 1 in a fresh header
inline constexpr std::size_t kContentKind = 14;  // same value as record byte 158
inline constexpr std::size_t kImported = 15;     // 1 fresh and after an import
inline constexpr std::size_t kDataLength = 16;   // int32: 252 + payload bytes after its int32
inline constexpr std::size_t kImageIndex = 20;   // record byte 146 when made
inline constexpr std::size_t kImportZero36 = 36; // int32, 0 after an import
inline constexpr std::size_t kImportLevel = 40;  // 1 fresh; an import turns 0 to 1, 3 to 4
inline constexpr std::size_t kSelectedImageIndex = 77;
inline constexpr std::size_t kSaveCounter = 91;
inline constexpr std::size_t kFresh94 = 94;
inline constexpr std::size_t kEntryId = 96; // ShortString[43]
inline constexpr std::size_t kEntryIdMax = 43;
inline constexpr std::size_t kCreated = 140; // ShortString[19]
inline constexpr std::size_t kSaved = 160;   // ShortString[19]
inline constexpr std::size_t kTimeMax = 19;
inline constexpr std::size_t kZero180 = 180;
inline constexpr std::size_t kZero191 = 191;
inline constexpr std::size_t kPasswordBlock = 212; // 35 bytes, 212..246
inline constexpr std::size_t kPasswordBlockSize = 35;
} // namespace hdr

class EntryHeader {
public:
    using Bytes = std::array<std::uint8_t, kHeaderSize>;

    EntryHeader() { bytes_.fill(0); }
    // Copies up to 248 bytes; a shorter source leaves the rest zero.
    static EntryHeader fromBytes(std::span<const std::uint8_t> src);
    static EntryHeader fromBytes(std::string_view src);
    // The header of an entry without content: id and times from the record, bytes 13, 15, 40,
    // 91 and 94 set to 1, the password block's random filler, image indexes and kind from the
    // record, everything else zero.
    static EntryHeader fresh(const catalog::EntryRecord& record);

    const Bytes& bytes() const { return bytes_; }
    Bytes& bytes() { return bytes_; }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

    std::uint8_t contentKind() const { return bytes_[hdr::kContentKind]; }
    void setContentKind(std::uint8_t v) { bytes_[hdr::kContentKind] = v; }
    std::int32_t dataLength() const { return reader().i32(hdr::kDataLength); }
    void setDataLength(std::int32_t v) { writer().i32(hdr::kDataLength, v); }
    std::uint8_t saveCounter() const { return bytes_[hdr::kSaveCounter]; }
    void setSaveCounter(std::uint8_t v) { bytes_[hdr::kSaveCounter] = v; }
    std::string entryId() const { return reader().str(hdr::kEntryId, hdr::kEntryIdMax); }
    void setEntryId(std::string_view v) { writer().str(hdr::kEntryId, hdr::kEntryIdMax, v); }
    std::string created() const { return reader().str(hdr::kCreated, hdr::kTimeMax); }
    void setCreated(std::string_view v) { writer().str(hdr::kCreated, hdr::kTimeMax, v); }
    std::string saved() const { return reader().str(hdr::kSaved, hdr::kTimeMax); }
    void setSaved(std::string_view v) { writer().str(hdr::kSaved, hdr::kTimeMax, v); }

    // The header changes of saving imported content: +0 and +36 zero, 15 = 1, 40 raised.
    void markImported();

    bool operator==(const EntryHeader& other) const { return bytes_ == other.bytes_; }

private:
    RecordReader reader() const { return RecordReader(std::span<const std::uint8_t>(bytes_)); }
    RecordWriter writer() { return RecordWriter(std::span<std::uint8_t>(bytes_)); }
    Bytes bytes_;
};

} // namespace qk::store
