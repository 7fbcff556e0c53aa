#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "packing/pack_keys.h"

// The 10-byte trailer and the head scramble of a packed image. Byte 0 of the trailer carries
// the salt; bytes 1-9 derive from the salt (and, keyed, both key bytes) by position. The head
// scramble adds to each byte a value from its position, the salt and (keyed) the pack key.
namespace qk::pack {

inline constexpr std::size_t kTrailerSize = 10;
using Trailer = std::array<std::uint8_t, kTrailerSize>;

Trailer makeTrailer(std::uint8_t salt, const Scheme& scheme);

// Recomputes the checked trailer bytes (1-6 keyed, 1-5 local); returns the salt when they match.
bool matchTrailer(const std::uint8_t* trailer, const Scheme& scheme, std::uint8_t& salt);

// Bytes of length-plus-stream (L bytes) that the scramble covers: ((L - 1) mod 255) + 1.
std::size_t scrambledCount(std::uint64_t lengthPlusStream);

void scrambleHead(std::uint8_t* head, std::size_t count, std::uint8_t salt, const Scheme& scheme);
void unscrambleHead(std::uint8_t* head, std::size_t count, std::uint8_t salt, const Scheme& scheme);

// A fresh random salt.
std::uint8_t randomSalt();

} // namespace qk::pack
