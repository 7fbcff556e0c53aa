#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The 24-byte reading-password block of an entry (record bytes 99..122, the rest of the 30-byte
// block area is filler). Layout by position (1-based): 1 presence marker (21 or more for a
// password, below 21 for none), 2 marker + start position, 3 length + marker + addend, 4..23 the
// 20-byte character area with the random key byte at 23, 24 the checksum (sum of 1..23 mod 251).
//
// The catalog goes to every reader, so the character area does not carry the password in any
// form that could be turned back: it holds an 11-byte PBKDF2-HMAC-SHA256 hash of the password
// (its first 20 bytes) at the start position, salted with the rest of the block.
namespace qk::store {

inline constexpr std::size_t kPasswordBlockBytes = 24;
inline constexpr std::size_t kPasswordMaxBytes = 20;
inline constexpr std::size_t kPasswordHashBytes = 11;
inline constexpr int kPasswordChecksumModulus = 251;
// What `mlkymeji` gives for a block whose checksum does not match.
inline constexpr const char* kBlockErrorText = "error要";

using PasswordBlock = std::array<std::uint8_t, kPasswordBlockBytes>;
// What proves that the reader knew an entry's password: the block's salted hash with its
// salt (the block less its checksum).
using PasswordVerifier = std::array<std::uint8_t, kPasswordBlockBytes - 1>;

// The password as stored and compared: its first 20 bytes, not splitting a GBK character.
std::string passwordStoredPart(std::string_view passwordGbk);

// `mlmijj`: builds a new block (fresh random marker, start, salt and filler).
PasswordBlock mlmijj(std::string_view passwordGbk);

bool blockChecksumOk(std::span<const std::uint8_t> block);
// `mlkymeji` in mode "length": the stored length as text, or kBlockErrorText.
std::string mlkymejiLength(std::span<const std::uint8_t> block);
// True when `passwordGbk` is the block's password (constant time in the hash comparison); a
// block with a bad checksum matches nothing.
bool blockMatches(std::span<const std::uint8_t> block, std::string_view passwordGbk);
// The block's verifier, for the remembered-password file.
std::optional<PasswordVerifier> blockVerifier(std::span<const std::uint8_t> block);
bool verifierMatches(std::span<const std::uint8_t> block, const PasswordVerifier& remembered);

// A record marker: 31..130 for a password, 0..19 for none.
std::uint8_t newRecordMarker(bool hasPassword);

} // namespace qk::store
