/*
 * Saves and reloads a password verifier in a 200-byte file of random bytes. Byte 2 is byte 1 plus
 * 23, and each verifier byte is stored as the difference between two consecutive file bytes, so
 * decoding subtracts neighbours. Byte 101 holds an 8-bit sum of the first 100 bytes.
 */
#include "store/password/remembered_password.h"

#include <random>
#include <string>

#include "shell/file_util.h"

namespace qk::store {

namespace {
// Sum mod 256 of the first 100 bytes; both callers ensure the string holds at least 200.
std::uint8_t sumFirst(const std::string& bytes) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < kRememberedChecksumAt; ++i)
        sum += static_cast<std::uint8_t>(bytes[i]);
    return static_cast<std::uint8_t>(sum);
}
} // namespace

bool savereadmm(const std::filesystem::path& file, const PasswordVerifier& v) {
    std::mt19937 gen{std::random_device{}()};
    std::string bytes(kRememberedFileSize, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    bytes[1] = static_cast<char>(at(0) + v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        bytes[i + 2] = static_cast<char>(at(i + 1) + v[i]);
    bytes[kRememberedChecksumAt] = static_cast<char>(sumFirst(bytes));
    return fileutil::writeFileAtomic(file, bytes, 0600).ok();
}

std::optional<PasswordVerifier> getreadmm(const std::filesystem::path& file) {
    std::string bytes;
    if (!fileutil::readFile(file, bytes) || bytes.size() < kRememberedFileSize) return std::nullopt;
    if (static_cast<std::uint8_t>(bytes[kRememberedChecksumAt]) != sumFirst(bytes))
        return std::nullopt;
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // Example: byte 1 = 250 gives byte 2 = 17, and 17 - 250 wraps back to 23.
    if (static_cast<std::uint8_t>(at(1) - at(0)) != PasswordVerifier().size()) return std::nullopt;
    PasswordVerifier v{};
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::uint8_t>(at(i + 2) - at(i + 1));
    return v;
}

} // namespace qk::store
