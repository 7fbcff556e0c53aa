#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The skin pack directory: int32 count (at most 40), then one 32-byte entry per skin: int32
// offset of the skin's package counted from the end of the directory, int32 length, 24 bytes
// nobody reads (written as zeros). Entry n - 1 is skin n; an empty skin has length 0.
namespace qk::appearance {

inline constexpr std::size_t kMaxSkins = 40;
inline constexpr std::size_t kSkinEntrySize = 32;

struct SkinPackEntry {
    std::uint32_t offset = 0; // from the end of the directory
    std::uint32_t length = 0;
};

// Size of a directory of `count` entries.
inline std::uint64_t skinDirectorySize(std::size_t count) {
    return 4 + kSkinEntrySize * count;
}

// The directory for packages of these lengths, laid out one after the other.
std::string encodeSkinDirectory(const std::vector<std::uint32_t>& lengths);

// Reads the directory from `bytes` (starting at the directory); nullopt when the count is
// above the maximum or the entries are cut off. `available` bounds the packages: an entry whose
// package would end past it is refused.
std::optional<std::vector<SkinPackEntry>> decodeSkinDirectory(std::string_view bytes,
                                                              std::uint64_t available);

} // namespace qk::appearance
