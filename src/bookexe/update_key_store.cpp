#include "bookexe/update_key_store.h"

#include "shell/file_util.h"
#include "shell/private_file.h"
#include "shell/safe_path.h"

namespace qk::bookexe {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "qkbook-update-key 1\n";

std::string toHex(const std::string& bytes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

bool fromHex(std::string_view text, std::string& out) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

} // namespace

fs::path updateKeyFile(const FolderSet& folders, std::string_view userId) {
    return folders.settings / safepath::fromGbk(std::string(userId)) / "updatekey";
}

Status loadOrMakeUpdateKey(const fs::path& file, KeyPair& keys, bool* made) {
    if (made) *made = false;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        const fs::perms p = fs::status(file, ec).permissions();
        if (ec || (p & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
            return Status::error("the update key file " + file.string() +
                                 " may be read by others; make it private (chmod 600) first");
        std::string text;
        if (!fileutil::readFile(file, text) || !text.starts_with(kHeader))
            return Status::error("cannot read the update key file " + file.string());
        std::string_view hex = std::string_view(text).substr(std::string_view(kHeader).size());
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
            hex.remove_suffix(1);
        if (!fromHex(hex, keys.privateKey) || keys.privateKey.size() != kPrivateKeySize)
            return Status::error("the update key file " + file.string() + " is damaged");
        return publicKeyOf(keys.privateKey, keys.publicKey);
    }
    if (Status s = makeKeyPair(keys); !s) return s;
    fileutil::ensureDir(file.parent_path());
    if (Status s = fileutil::writePrivateFileAtomic(file, kHeader + toHex(keys.privateKey) + "\n");
        !s)
        return s;
    if (made) *made = true;
    return {};
}

} // namespace qk::bookexe
