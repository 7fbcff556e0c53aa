#pragma once

#include <filesystem>
#include <optional>

#include "store/password/password_block.h"

// The remembered-password file (200 bytes): random filler in which the length and the bytes of
// what is remembered are encoded as differences between consecutive bytes, and at byte 100 a
// checksum, the sum of the first 100 bytes. What is remembered is the verifier of the block the
// reader opened, never the password.
namespace qk::store {

inline constexpr std::size_t kRememberedFileSize = 200;
inline constexpr std::size_t kRememberedChecksumAt = 100;

// `savereadmm`: writes the file (errors are the caller's to ignore).
bool savereadmm(const std::filesystem::path& file, const PasswordVerifier& verifier);
// `getreadmm`: the remembered verifier; nothing when the file is missing, short or its
// checksum does not match.
std::optional<PasswordVerifier> getreadmm(const std::filesystem::path& file);

} // namespace qk::store
