#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "bookexe/update_signature.h"
#include "shell/folders.h"
#include "shell/secret_store.h"

// The author's update key pair, made on first use; the window and qkb share it. The private key
// lives in the system keyring when one can be reached, else in a file only its owner can read
// ("QKwebset/<user>/updatekey"). Once the key is in the keyring, that file keeps only a note
// saying so, with the key's fingerprint: a run that cannot reach the keyring (qkb over ssh) then
// stops instead of making a second key, which readers' copies would refuse.
namespace qk::bookexe {

struct UpdateKeyPlace {
    std::filesystem::path file;
    std::string keyringName;        // "updatekey/" + user id
    SecretStore* keyring = nullptr; // none: the file only
};

UpdateKeyPlace updateKeyPlace(const FolderSet& folders, std::string_view userId,
                              SecretStore* keyring);
std::filesystem::path updateKeyFile(const FolderSet& folders, std::string_view userId);

enum class UpdateKeyHome { file, keyring };

struct UpdateKeyReport {
    bool made = false;  // a new key pair
    bool moved = false; // a key of the file went into the keyring
    UpdateKeyHome home = UpdateKeyHome::file;
};

// Loads the key pair, or makes and stores a new one when there is none. A key in the file moves
// into the keyring when one is reachable; the file is replaced by the note only after the
// keyring gave the same key back, so a failed move loses nothing. Refused: a key file that
// others may read (the key could have been copied), a note whose key the keyring does not hold,
// and a keyring and a file holding different keys (only the author knows which one readers'
// copies carry).
Status loadOrMakeUpdateKey(const UpdateKeyPlace& place, KeyPair& keys,
                           UpdateKeyReport* report = nullptr);
// The file only.
Status loadOrMakeUpdateKey(const std::filesystem::path& file, KeyPair& keys, bool* made = nullptr);

// A copy of the private key in a file of its own (0600), for safe keeping away from this
// machine; `importUpdateKey` takes such a copy back where there is no key yet.
Status exportUpdateKey(const KeyPair& keys, const std::filesystem::path& out);
Status importUpdateKey(const UpdateKeyPlace& place, const std::filesystem::path& copy,
                       KeyPair& keys, UpdateKeyReport* report = nullptr);

} // namespace qk::bookexe
