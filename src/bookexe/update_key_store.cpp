/*
 * Keeps the author's update key pair either in an owner-only file or in a system keyring, and
 * keeps the two in agreement. survey reads the key file, which holds nothing, a hex key, or a note
 * naming a keyring key's fingerprint, and asks whether the keyring answers and holds an entry.
 * loadOrMakeUpdateKey and importUpdateKey then call settle when a key is kept, or storeNew for a
 * first key. A note replaces a file key only after storeInKeyring has read the same key back, so a
 * failed move leaves the key in the file. A file and a keyring that disagree stop with an error
 * instead of one being chosen.
 */
#include "bookexe/update_key_store.h"

#include "shell/file_util.h"
#include "shell/private_file.h"
#include "shell/safe_path.h"

namespace qk::bookexe {

namespace fs = std::filesystem;

namespace {

// Key files and notes both start with this header; readKeyFile refuses any file without it.
constexpr std::string_view kHeader = "qkbook-update-key 1\n";
constexpr std::string_view kNote = "keyring ";

// Writes lower-case hex, high nibble first, which is exactly what fromHex accepts, so the two
// round-trip.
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
    // An odd length, or any digit outside 0-9a-f, fails; on a bad digit out may already hold some
    // bytes.
    if (text.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// Drops the newline that writeKeyFile and writeNote put after the hex or fingerprint.
std::string_view trimEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.remove_suffix(1);
    return s;
}

// A private key as hex digits: the pair, or false.
bool keysFromHex(std::string_view hex, KeyPair& keys) {
    // The text must decode to exactly kPrivateKeySize bytes; the public key is always derived from
    // it, never read from the file.
    return fromHex(trimEnd(hex), keys.privateKey) && keys.privateKey.size() == kPrivateKeySize &&
           publicKeyOf(keys.privateKey, keys.publicKey);
}

// What the key file holds.
struct KeyFile {
    enum Kind { none, key, note } kind = none;
    KeyPair keys;            // kind key
    std::string fingerprint; // kind note
};

// A file that does not exist is not an error: the kind stays none, which lets a new key be made.
Status readKeyFile(const fs::path& file, KeyFile& out) {
    out = {};
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    std::string text;
    if (!fileutil::readFile(file, text) || !text.starts_with(kHeader))
        return Status::error("cannot read the update key file " + file.string());
    const std::string_view body = std::string_view(text).substr(kHeader.size());
    // A note holds no secret, so it is accepted without the permission check below.
    if (body.starts_with(kNote)) {
        out.kind = KeyFile::note;
        out.fingerprint = std::string(trimEnd(body.substr(kNote.size())));
        return {};
    }
    // A key file must grant nothing to group or others. For example, mode 0640 sets group read and
    // is refused, while 0600 passes. A status that cannot be read is refused too.
    const fs::perms p = fs::status(file, ec).permissions();
    if (ec || (p & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
        return Status::error("the update key file " + file.string() +
                             " may be read by others; make it private (chmod 600) first");
    if (!keysFromHex(body, out.keys))
        return Status::error("the update key file " + file.string() + " is damaged");
    out.kind = KeyFile::key;
    return {};
}

Status writeKeyFile(const fs::path& file, const KeyPair& keys) {
    // The parent folder is created first, so the first key of a new user can be written.
    fileutil::ensureDir(file.parent_path());
    return fileutil::writePrivateFileAtomic(file,
                                            std::string(kHeader) + toHex(keys.privateKey) + "\n");
}

// The note holds only the fingerprint, so the file no longer carries the secret once the key lives
// in the keyring.
Status writeNote(const fs::path& file, const KeyPair& keys) {
    fileutil::ensureDir(file.parent_path());
    return fileutil::writePrivateFileAtomic(file, std::string(kHeader) + std::string(kNote) +
                                                      keyFingerprint(keys.publicKey) + "\n");
}

// The keyring's key: `found` false when it holds none.
Status readKeyring(const UpdateKeyPlace& place, KeyPair& keys, bool& found) {
    // A keyring read failure is passed up. An entry that does not decode is an error rather than
    // none, so a damaged key is never replaced by a new one.
    std::string hex;
    if (Status s = place.keyring->read(place.keyringName, hex, found); !s) return s;
    if (found && !keysFromHex(hex, keys))
        return Status::error("the update key in the system keyring (" + place.keyringName +
                             ") is damaged");
    return {};
}

// Into the keyring, trusted only once it gives the same key back.
bool storeInKeyring(const UpdateKeyPlace& place, const KeyPair& keys) {
    // Reading the key back guards against a keyring that accepts a write but stores something
    // else; only a true result lets the caller replace the file with a note.
    if (!place.keyring->write(place.keyringName, toHex(keys.privateKey))) return false;
    KeyPair back;
    bool found = false;
    return readKeyring(place, back, found) && found && back.privateKey == keys.privateKey;
}

Status conflict(const UpdateKeyPlace& place, const std::string& ringPrint,
                const std::string& filePrint) {
    return Status::error("the system keyring holds the update key " + ringPrint + " but " +
                         place.file.string() + " names the key " + filePrint +
                         "; remove the one that readers' book programs do not carry "
                         "(qkb exe-info shows a program's key) and try again");
}

Status missingFromKeyring(const UpdateKeyPlace& place, const KeyFile& f, bool reachable) {
    // reachable is true when the keyring answered but had no entry, and false when it could not be
    // used at all.
    const std::string where =
        reachable ? "the system keyring no longer holds it" : "the keyring cannot be reached here";
    return Status::error(
        "the update key " + f.fingerprint + " was moved into the system keyring, but " + where +
        ". Work where the keyring is reachable, or bring the key back with "
        "qkb update-key --import FILE. Only when the key is lost for good, delete " +
        place.file.string() +
        " to make a new one: readers' copies made before then no longer accept updates");
}

// The key is found; the file and the keyring are brought in line.
Status settle(const UpdateKeyPlace& place, const KeyFile& f, bool ring, KeyPair& keys,
              UpdateKeyReport& r) {
    // With no keyring, a key file gives its key, and a note stops because the key lives elsewhere.
    // settle is only called here with kind key or note.
    if (!ring) {
        if (f.kind == KeyFile::note) return missingFromKeyring(place, f, false);
        keys = f.keys;
        r.home = UpdateKeyHome::file;
        return {};
    }
    KeyPair inRing;
    bool found = false;
    if (Status s = readKeyring(place, inRing, found); !s) return s;
    // A keyring entry wins when the file is a matching note, a matching key, or absent; any
    // mismatch stops with both fingerprints.
    if (found) {
        const std::string print = keyFingerprint(inRing.publicKey);
        if (f.kind == KeyFile::note && f.fingerprint != print)
            return conflict(place, print, f.fingerprint);
        if (f.kind == KeyFile::key && f.keys.privateKey != inRing.privateKey)
            return conflict(place, print, keyFingerprint(f.keys.publicKey));
        // A move that stopped before the note was written ends now.
        if (f.kind != KeyFile::note)
            if (Status s = writeNote(place.file, inRing); !s) return s;
        keys = inRing;
        r.home = UpdateKeyHome::keyring;
        return {};
    }
    // The keyring is reachable but empty. A note means the key was lost from it; a file key is
    // tried for a move. If storing or the note fails, the key is still used from the file and
    // moved stays false, so the move is tried again on the next run.
    if (f.kind == KeyFile::note) return missingFromKeyring(place, f, true);
    keys = f.keys;
    r.home = UpdateKeyHome::file;
    if (storeInKeyring(place, keys) && writeNote(place.file, keys)) {
        r.moved = true;
        r.home = UpdateKeyHome::keyring;
    }
    return {};
}

// A key where none is kept yet: the keyring when it takes it, else the file.
Status storeNew(const UpdateKeyPlace& place, bool ring, const KeyPair& keys, UpdateKeyReport& r) {
    // The note makes later runs without the keyring stop instead of making a second key; a failed
    // note write is returned as the status.
    if (ring && storeInKeyring(place, keys)) {
        r.home = UpdateKeyHome::keyring;
        return writeNote(place.file, keys);
    }
    r.home = UpdateKeyHome::file;
    return writeKeyFile(place.file, keys);
}

// Reads the file and finds out whether the keyring is reachable and holds a key.
Status survey(const UpdateKeyPlace& place, KeyFile& f, bool& ring, bool& inRing) {
    if (Status s = readKeyFile(place.file, f); !s) return s;
    // A null keyring, as in the file-only overload, counts as unreachable.
    ring = place.keyring && place.keyring->available();
    inRing = false;
    if (ring) {
        // A keyring that fails to answer counts as not reachable; a damaged entry is found
        // (and refused later), never taken for none.
        std::string secret;
        if (!place.keyring->read(place.keyringName, secret, inRing)) ring = inRing = false;
    }
    return {};
}

} // namespace

// The user id is turned into a path part by safepath::fromGbk, while the keyring name in
// updateKeyPlace uses it unchanged.
fs::path updateKeyFile(const FolderSet& folders, std::string_view userId) {
    return folders.settings / safepath::fromGbk(std::string(userId)) / "updatekey";
}

UpdateKeyPlace updateKeyPlace(const FolderSet& folders, std::string_view userId,
                              SecretStore* keyring) {
    return {updateKeyFile(folders, userId), "updatekey/" + std::string(userId), keyring};
}

Status loadOrMakeUpdateKey(const UpdateKeyPlace& place, KeyPair& keys, UpdateKeyReport* report) {
    UpdateKeyReport r;
    KeyFile f;
    bool ring = false, inRing = false;
    if (Status s = survey(place, f, ring, inRing); !s) return s;
    Status s;
    // Anything already kept goes through settle; a new pair is made only with no file and no
    // keyring entry. made is set only when both making and storing succeed.
    if (f.kind != KeyFile::none || inRing) {
        s = settle(place, f, ring, keys, r);
    } else {
        s = makeKeyPair(keys);
        if (s) s = storeNew(place, ring, keys, r);
        r.made = static_cast<bool>(s);
    }
    // The report is filled even on failure, with whatever had been decided.
    if (report) *report = r;
    return s;
}

Status loadOrMakeUpdateKey(const fs::path& file, KeyPair& keys, bool* made) {
    UpdateKeyReport r;
    // An empty keyring name and no keyring make this the file-only path.
    Status s = loadOrMakeUpdateKey(UpdateKeyPlace{file, {}, nullptr}, keys, &r);
    if (made) *made = r.made;
    return s;
}

Status exportUpdateKey(const KeyPair& keys, const fs::path& out) {
    return writeKeyFile(out, keys);
}

Status importUpdateKey(const UpdateKeyPlace& place, const fs::path& copy, KeyPair& keys,
                       UpdateKeyReport* report) {
    KeyFile given;
    if (Status s = readKeyFile(copy, given); !s) return s;
    // A missing copy reads as kind none and a note as kind note, so both are refused here.
    if (given.kind != KeyFile::key) return Status::error(copy.string() + " holds no update key");
    UpdateKeyReport r;
    KeyFile f;
    bool ring = false, inRing = false;
    if (Status s = survey(place, f, ring, inRing); !s) return s;
    Status s;
    // The kept key is settled first, which may also move it into the keyring, and only then
    // compared with the copy.
    if (f.kind == KeyFile::key || inRing) {
        // A key is kept already: the copy must be that key.
        s = settle(place, f, ring, keys, r);
        if (s && keys.privateKey != given.keys.privateKey)
            s = Status::error("a different update key (" + keyFingerprint(keys.publicKey) +
                              ") is kept already; the copy was not taken");
    } else if (f.kind == KeyFile::note && f.fingerprint != keyFingerprint(given.keys.publicKey)) {
        s = Status::error("the copy holds the key " + keyFingerprint(given.keys.publicKey) +
                          ", not the key " + f.fingerprint + " this author uses");
    } else {
        keys = given.keys;
        s = storeNew(place, ring, keys, r);
    }
    if (report) *report = r;
    return s;
}

} // namespace qk::bookexe
