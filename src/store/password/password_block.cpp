/*
 * Builds and checks the 24-byte reading-password block, and makes record markers. mlmijj fills a
 * block with random bytes, sets the marker, start offset and length in positions 1..3, writes the
 * salted PBKDF2 hash at the start offset and seals the block with the checksum. blockMatches,
 * blockVerifier and verifierMatches all reject a block whose checksum fails before looking at
 * anything else. The salt that hashFor uses is the block itself with the hash window zeroed, so
 * checking rebuilds exactly the salt that building used. Randomness comes from one generator per
 * thread.
 */
#include "store/password/password_block.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <random>

#include "shell/gbk.h"

namespace qk::store {

namespace {

constexpr int kLengthAddend = 37;
constexpr int kIterations = 60000;
constexpr std::size_t kArea = 3;     // index of position 4
constexpr std::size_t kKeyByte = 22; // position 23
// 22 - 3 - 11 = 8 is the highest start offset that still ends the 11-byte hash before the key
// byte: the last hash index is then 3 + 8 + 10 = 21.
constexpr std::size_t kMaxStart = kKeyByte - kArea - kPasswordHashBytes;

std::mt19937& rng() {
    // Seeded once per thread from random_device, so concurrent callers never share generator
    // state.
    static thread_local std::mt19937 gen{std::random_device{}()};
    return gen;
}

int randomIn(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng());
}

std::uint8_t checksum(std::span<const std::uint8_t> b) {
    unsigned sum = 0;
    // Sums positions 1..23 only and leaves out the checksum byte itself; b must hold at least 23
    // bytes.
    for (std::size_t i = 0; i + 1 < kPasswordBlockBytes; ++i)
        sum += b[i];
    return static_cast<std::uint8_t>(sum % kPasswordChecksumModulus);
}

std::size_t startOf(std::span<const std::uint8_t> b) {
    // The byte difference is taken mod 256 and then folded into 0..8. mlmijj adds at most 8 to the
    // marker, so the fold leaves its offset unchanged.
    return static_cast<std::uint8_t>(b[1] - b[0]) % (kMaxStart + 1);
}

std::size_t lengthOf(std::span<const std::uint8_t> b) {
    // Example: marker 50 and a 6-byte password give b[2] = 93, and 93 - 50 - 37 = 6.
    return static_cast<std::uint8_t>(b[2] - b[0] - kLengthAddend);
}

// The hash over the stored part, salted with every block byte outside the hash and checksum.
std::array<std::uint8_t, kPasswordHashBytes> hashFor(std::span<const std::uint8_t> b,
                                                     std::string_view stored) {
    std::array<std::uint8_t, kPasswordBlockBytes - 1> salt{};
    const std::size_t start = kArea + startOf(b);
    for (std::size_t i = 0; i < salt.size(); ++i)
        salt[i] = (i >= start && i < start + kPasswordHashBytes) ? 0 : b[i];
    std::array<std::uint8_t, kPasswordHashBytes> out{};
    PKCS5_PBKDF2_HMAC(stored.data(), static_cast<int>(stored.size()), salt.data(),
                      static_cast<int>(salt.size()), kIterations, EVP_sha256(),
                      static_cast<int>(out.size()), out.data());
    return out;
}

} // namespace

std::string passwordStoredPart(std::string_view password) {
    return gbk::cut(password, kPasswordMaxBytes);
}

PasswordBlock mlmijj(std::string_view password) {
    const std::string stored = passwordStoredPart(password);
    PasswordBlock b{};
    for (auto& v : b)
        v = static_cast<std::uint8_t>(randomIn(0, 255));
    // Markers 0..20 mark an empty password. Capping the other range at 120 keeps b[1] (at most
    // 128) and b[2] (at most 20 + 120 + 37 = 177) inside one byte.
    const int marker = stored.empty() ? randomIn(0, 20) : randomIn(21, 120);
    b[0] = static_cast<std::uint8_t>(marker);
    b[1] = static_cast<std::uint8_t>(marker + randomIn(0, static_cast<int>(kMaxStart)));
    b[2] = static_cast<std::uint8_t>(static_cast<int>(stored.size()) + marker + kLengthAddend);
    // The hash is taken only after bytes 1..3 are set, because both its salt and its window
    // position depend on them.
    const auto hash = hashFor(b, stored);
    std::copy(hash.begin(), hash.end(),
              b.begin() + static_cast<std::ptrdiff_t>(kArea + startOf(b)));
    // The checksum is computed last, so it covers the final hash bytes.
    b[kPasswordBlockBytes - 1] = checksum(b);
    return b;
}

bool blockChecksumOk(std::span<const std::uint8_t> b) {
    return b.size() >= kPasswordBlockBytes && checksum(b) == b[kPasswordBlockBytes - 1];
}

std::string mlkymejiLength(std::span<const std::uint8_t> b) {
    // mlmijj never stores a length above 20, so such a length is reported as the error text as
    // well.
    if (!blockChecksumOk(b) || lengthOf(b) > kPasswordMaxBytes) return kBlockErrorText;
    return std::to_string(lengthOf(b));
}

bool blockMatches(std::span<const std::uint8_t> b, std::string_view password) {
    if (!blockChecksumOk(b)) return false;
    const std::string stored = passwordStoredPart(password);
    // The length is checked first, as the stored length is read before the characters.
    if (lengthOf(b) != stored.size()) return false;
    const auto hash = hashFor(b, stored);
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(hash.data(), b.data() + kArea + startOf(b), hash.size()) == 0;
}

std::optional<PasswordVerifier> blockVerifier(std::span<const std::uint8_t> b) {
    if (!blockChecksumOk(b)) return std::nullopt;
    PasswordVerifier v{};
    // The verifier is the first 23 bytes: salt plus hash, without the checksum.
    std::copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(v.size()), v.begin());
    return v;
}

bool verifierMatches(std::span<const std::uint8_t> b, const PasswordVerifier& remembered) {
    if (!blockChecksumOk(b)) return false;
    return CRYPTO_memcmp(b.data(), remembered.data(), remembered.size()) == 0;
}

std::uint8_t newRecordMarker(bool hasPassword) {
    return static_cast<std::uint8_t>(hasPassword ? randomIn(31, 130) : randomIn(0, 19));
}

} // namespace qk::store
