/*
 * Derives a packed image's trailer and head scramble from a one-byte salt and the scheme.
 * makeTrailer stores the salt plus a constant in byte 0 and fills the other bytes from derived();
 * matchTrailer takes the constant off again and recomputes the leading derived bytes to recognise
 * a trailer and recover its salt. scrambleHead and unscrambleHead add and subtract the same
 * per-position headDelta modulo 256, so for the same salt and scheme one exactly undoes the other.
 */
#include "packing/scramble.h"

#include <random>

namespace qk::pack {
namespace {

constexpr std::uint8_t kSaltAddend = 0x3D;

// Only the low 8 bits of a key are mixed in, so keys 93 and 349 scramble alike, and -1 counts as
// 255.
std::uint32_t keyByte(int key) {
    return static_cast<std::uint32_t>(key) & 0xFFu;
}

// Computed in 32-bit unsigned arithmetic that may wrap, and only the low byte is kept. Local, salt
// 0, i 1: 23 + 0x7B = 146, and 146 ^ 0x47 = 213.
std::uint8_t derived(std::uint32_t i, std::uint8_t salt, const Scheme& s) {
    std::uint32_t v;
    if (s.variant == Variant::keyed) {
        v = salt * (2 * i + 3) + i * i * 17 + keyByte(s.keys.pack) * (i + 5) +
            keyByte(s.keys.unpack) * (3 * i + 1) + 0x29;
        v ^= i * 0x35;
    } else {
        v = salt * (4 * i + 1) + i * i * 23 + 0x7B;
        v ^= i * 0x47;
    }
    return static_cast<std::uint8_t>(v);
}

// The keyed form mixes in the pack key only; the unpack key affects just the trailer.
std::uint8_t headDelta(std::uint32_t p, std::uint8_t salt, const Scheme& s) {
    std::uint32_t v;
    if (s.variant == Variant::keyed)
        v = p * p * 5 + p * 29 + salt * (p % 13 + 1) + keyByte(s.keys.pack) * (p % 7 + 2) + 0x1F;
    else
        v = p * p * 3 + p * 41 + salt * (p % 11 + 1) + 0x57;
    return static_cast<std::uint8_t>(v);
}

} // namespace

Trailer makeTrailer(std::uint8_t salt, const Scheme& scheme) {
    Trailer t{};
    // The addition wraps: salt 200 is stored as 5, and matchTrailer's 5 - 0x3D wraps back to 200.
    t[0] = static_cast<std::uint8_t>(salt + kSaltAddend);
    for (std::uint32_t i = 1; i < kTrailerSize; ++i)
        t[i] = derived(i, salt, scheme);
    return t;
}

bool matchTrailer(const std::uint8_t* trailer, const Scheme& scheme, std::uint8_t& salt) {
    std::uint8_t s = static_cast<std::uint8_t>(trailer[0] - kSaltAddend);
    // Bytes after the checked ones are not compared, so a trailer with damage there still matches.
    std::uint32_t checked = scheme.variant == Variant::keyed ? 6 : 5;
    for (std::uint32_t i = 1; i <= checked; ++i)
        if (trailer[i] != derived(i, s, scheme)) return false;
    // The salt is written only on a match; on failure the caller's value is left as it was.
    salt = s;
    return true;
}

std::size_t scrambledCount(std::uint64_t lengthPlusStream) {
    // Without this guard, 0 - 1 would wrap to the largest 64-bit value.
    if (lengthPlusStream == 0) return 0;
    // L from 1 to 255 covers L bytes; L 256 covers 1 and L 510 covers 255.
    return static_cast<std::size_t>((lengthPlusStream - 1) % 255 + 1);
}

void scrambleHead(std::uint8_t* head, std::size_t count, std::uint8_t salt, const Scheme& scheme) {
    // The caller must supply at least count bytes at head; each sum wraps at 256.
    for (std::size_t p = 0; p < count; ++p)
        head[p] = static_cast<std::uint8_t>(head[p] +
                                            headDelta(static_cast<std::uint32_t>(p), salt, scheme));
}

void unscrambleHead(std::uint8_t* head, std::size_t count, std::uint8_t salt,
                    const Scheme& scheme) {
    for (std::size_t p = 0; p < count; ++p)
        head[p] = static_cast<std::uint8_t>(head[p] -
                                            headDelta(static_cast<std::uint32_t>(p), salt, scheme));
}

std::uint8_t randomSalt() {
    // Each thread seeds its own generator once, so threads share no generator state.
    thread_local std::mt19937 gen{std::random_device{}()};
    return static_cast<std::uint8_t>(gen() & 0xFFu);
}

} // namespace qk::pack
