#include <cstdio>

#include "author_login.h"
#include "bookexe/update_key_store.h"
#include "command.h"
#include "system_keyring.h"

// qkb update-key --user NAME [--account URL] [--export FILE | --import FILE] < password: shows
// where the author's update key is kept (system keyring or private file) and its fingerprint;
// --export writes a private copy for safe keeping, --import takes such a copy back where no key
// is kept yet. Without its update key an author can no longer update readers' copies.
namespace {

using namespace qk::bookexe;

int usage() {
    std::fprintf(stderr, "usage: qkb update-key --user NAME [--account URL] "
                         "[--export FILE | --import FILE] < password\n");
    return 2;
}

int runUpdateKey(const qkb::Args& args) {
    std::string user, account, exportTo, importFrom;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& k = args[i];
        const std::string& v = args[i + 1];
        if (k == "--user")
            user = v;
        else if (k == "--account")
            account = v;
        else if (k == "--export")
            exportTo = v;
        else if (k == "--import")
            importFrom = v;
        else
            return usage();
    }
    if (args.size() % 2 || user.empty() || (!exportTo.empty() && !importFrom.empty()))
        return usage();

    qkb::AuthorLogin login;
    if (!login.logIn("update-key", user, account)) return 1;
    const auto keyring = qkb::systemKeyring();
    const UpdateKeyPlace place = updateKeyPlace(login.folders, login.state.userId, keyring.get());
    KeyPair keys;
    UpdateKeyReport r;
    const qk::Status s = importFrom.empty() ? loadOrMakeUpdateKey(place, keys, &r)
                                            : importUpdateKey(place, importFrom, keys, &r);
    if (!s) {
        std::fprintf(stderr, "qkb update-key: %s\n", s.message().c_str());
        return 1;
    }
    if (r.made) std::printf("made a new update key\n");
    if (r.moved) std::printf("moved the update key into the system keyring\n");
    std::printf("update key %s in %s\n", keyFingerprint(keys.publicKey).c_str(),
                r.home == UpdateKeyHome::keyring ? "the system keyring"
                                                 : place.file.string().c_str());
    if (!exportTo.empty()) {
        if (qk::Status e = exportUpdateKey(keys, exportTo); !e) {
            std::fprintf(stderr, "qkb update-key: %s\n", e.message().c_str());
            return 1;
        }
        std::printf("private copy %s: keep it away from this machine\n", exportTo.c_str());
    }
    return 0;
}

} // namespace

QKB_COMMAND("update-key",
            "update-key --user NAME [--account URL] [--export FILE | --import FILE] < password",
            runUpdateKey);
