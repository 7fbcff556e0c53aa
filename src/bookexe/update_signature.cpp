/*
 * Makes Ed25519 key pairs, signs and verifies program files, and prints short key fingerprints
 * through OpenSSL's EVP interface. signFile and verifyFile build the same message with
 * signedMessage: the label, a zero byte, and the file's SHA-512. A signature therefore verifies
 * only for the same file contents and label. OpenSSL objects are held in unique_ptr wrappers, so
 * every early return frees them.
 */
#include "bookexe/update_signature.h"

#include <array>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "bookexe/program_file.h"

namespace qk::bookexe {

namespace {

// This text is part of every signed message, so changing it makes every earlier signature fail to
// verify.
constexpr char kLabel[] = "qkbook program update v1";

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Reads 64 KiB blocks until the stream stops, using gcount so a short last block is still hashed.
// Reaching end-of-file is normal; only badbit counts as a read error. out is sized for the largest
// digest and then cut to the real length, which is 64 bytes for SHA-512.
Status digest(const EVP_MD* md, std::istream& in, std::string& out) {
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
        return Status::error("no digest available");
    std::array<char, 64 * 1024> buffer{};
    while (in) {
        in.read(buffer.data(), buffer.size());
        if (in.gcount() > 0 &&
            EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(in.gcount())) != 1)
            return Status::error("digest failed");
    }
    if (in.bad()) return Status::error("cannot read the file to sign");
    unsigned int n = 0;
    out.assign(EVP_MAX_MD_SIZE, '\0');
    if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n) != 1)
        return Status::error("digest failed");
    out.resize(n);
    return {};
}

Status signedMessage(const std::filesystem::path& file, std::string& message) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::error("cannot read " + file.string());
    std::string hash;
    if (Status s = digest(EVP_sha512(), in, hash); !s) return s;
    // The zero byte separates the label from the binary hash, giving 24 label bytes, 1 zero byte
    // and 64 hash bytes, 89 bytes in all.
    message = std::string(kLabel) + '\0' + hash;
    return {};
}

} // namespace

Status makeKeyPair(KeyPair& keys) {
    // The random bytes are the Ed25519 seed itself; the public key is derived from them by
    // publicKeyOf.
    keys.privateKey.assign(kPrivateKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(keys.privateKey.data()), kPrivateKeySize) != 1)
        return Status::error("no random bytes for a key");
    return publicKeyOf(keys.privateKey, keys.publicKey);
}

Status publicKeyOf(const std::string& privateKey, std::string& publicKey) {
    if (privateKey.size() != kPrivateKeySize) return Status::error("bad private key");
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(privateKey),
                                          privateKey.size()));
    // n starts at the buffer size, and OpenSSL replaces it with the number of bytes it wrote.
    std::size_t n = kPublicKeySize;
    publicKey.assign(n, '\0');
    if (!key || EVP_PKEY_get_raw_public_key(
                    key.get(), reinterpret_cast<unsigned char*>(publicKey.data()), &n) != 1)
        return Status::error("bad private key");
    return {};
}

Status signFile(const std::filesystem::path& file, const std::string& privateKey,
                std::string& signature) {
    std::string message;
    if (Status s = signedMessage(file, message); !s) return s;
    // A private key of the wrong size makes key null, which is reported below as a signing
    // failure.
    Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(privateKey),
                                          privateKey.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    // Ed25519 signs in a single call with no separate digest, so the whole message goes to
    // EVP_DigestSign and the digest argument of the init call stays null.
    std::size_t n = kSignatureSize;
    signature.assign(n, '\0');
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &n,
                       bytes(message), message.size()) != 1)
        return Status::error("signing failed");
    return {};
}

Status verifyFile(const std::filesystem::path& file, const std::string& signature,
                  const std::string& publicKey) {
    // Sizes are checked before the file is read, so a missing key or malformed signature fails
    // without hashing anything.
    if (publicKey.size() != kPublicKeySize) return Status::error("no update key to check with");
    if (signature.size() != kSignatureSize) return Status::error("the signature is malformed");
    std::string message;
    if (Status s = signedMessage(file, message); !s) return s;
    Pkey key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), publicKey.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return Status::error("no signature check available");
    // Any result other than 1, including an internal error, is reported as a mismatch.
    if (EVP_DigestVerify(ctx.get(), bytes(signature), signature.size(), bytes(message),
                         message.size()) != 1)
        return Status::error("the signature does not match the author's update key");
    return {};
}

// Only the first 8 hash bytes are printed, with a colon before bytes 2, 4 and 6. For example,
// bytes 1a 2b 3c 4d 5e 6f 70 81 give "1a2b:3c4d:5e6f:7081". A digest failure returns an empty
// string.
std::string keyFingerprint(const std::string& publicKey) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(publicKey.data(), publicKey.size(), hash, &n, EVP_sha256(), nullptr) != 1)
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 8; ++i) {
        if (i && i % 2 == 0) out.push_back(':');
        out.push_back(hex[hash[i] >> 4]);
        out.push_back(hex[hash[i] & 15]);
    }
    return out;
}

} // namespace qk::bookexe
