#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The 120-byte attachment record and the 30-byte item marker of the attachment data file.
namespace qk::store {

inline constexpr std::size_t kAttachmentRecordSize = 120;
inline constexpr std::size_t kAttachmentMarkerSize = 30;
// Names longer than this many characters are shortened (see storedAttachmentName).
inline constexpr std::size_t kAttachmentNameKeep = 56;
inline constexpr std::size_t kAttachmentNameMax = 64; // ShortString[64]

namespace fjrec {
inline constexpr std::size_t kPosition = 0;     // int32: the item's marker in the data file
inline constexpr std::size_t kPackedLength = 4; // int32: packed bytes after the marker
inline constexpr std::size_t kSizeKb = 8;       // int32
inline constexpr std::size_t kInUse = 32;       // 1 = in use
inline constexpr std::size_t kName = 33;        // ShortString[64]
} // namespace fjrec

struct AttachmentRecord {
    std::int32_t position = 0;
    std::int32_t packedLength = 0;
    std::int32_t sizeKb = 0;
    bool inUse = true;
    std::string name; // GBK, as stored

    std::array<std::uint8_t, kAttachmentRecordSize> encode() const;
    static AttachmentRecord decode(std::span<const std::uint8_t> bytes);
};

// The stored name of a file name without folder (GBK): a name of more than 56 characters
// becomes its first 56 characters + "~" + its length + its extension, cut to 64 bytes.
// Characters are counted as the stored text counts them: one per byte, never splitting a
// double-byte character.
std::string storedAttachmentName(std::string_view nameGbk);

// File size in KB: size / 1024 + 0.5, rounded halves to even (1 byte is 1 KB).
std::int32_t attachmentSizeKb(std::uint64_t bytes);

// The item marker: 255, 0, a random salt, then 27 bytes derived from the salt.
std::array<std::uint8_t, kAttachmentMarkerSize> makeAttachmentMarker(std::uint8_t salt);
bool isAttachmentMarker(std::span<const std::uint8_t> bytes);

} // namespace qk::store
