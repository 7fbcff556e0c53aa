#pragma once

#include <filesystem>
#include <string>

#include "shell/status.h"

// Ed25519 signatures of program files. The signed message is a fixed label and the file's
// SHA-512, so files of any size are signed without holding them in memory.
namespace qk::bookexe {

inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::size_t kPrivateKeySize = 32; // the Ed25519 seed

struct KeyPair {
    std::string privateKey; // kPrivateKeySize bytes
    std::string publicKey;  // kPublicKeySize bytes
};

Status makeKeyPair(KeyPair& keys);
// The public key that belongs to a private key.
Status publicKeyOf(const std::string& privateKey, std::string& publicKey);
Status signFile(const std::filesystem::path& file, const std::string& privateKey,
                std::string& signature);
// Succeeds only for a signature of exactly this file by the holder of `publicKey`.
Status verifyFile(const std::filesystem::path& file, const std::string& signature,
                  const std::string& publicKey);
// The first 8 bytes of the key's SHA-256 as 16 hex digits, grouped by 4.
std::string keyFingerprint(const std::string& publicKey);

} // namespace qk::bookexe
