#include <cstdio>

#include "author_login.h"
#include "book_args.h"
#include "bookexe/update_key_store.h"
#include "bookexe/version_release.h"
#include "system_keyring.h"

// qkb release BOOK NEWPROGRAM --user NAME [--account URL] < password: signs the new book
// program with the author's update key, puts it and its signature into the book's
// "softupdate/" folder and registers its version, so readers' copies update themselves.
namespace {

using namespace qk::bookexe;

int usage() {
    std::fprintf(stderr,
                 "usage: qkb release BOOK NEWPROGRAM --user NAME [--account URL] < password\n");
    return 2;
}

int runRelease(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "release", a, {"--user", "--account"})) return usage();
    std::string user, account;
    for (const auto& [k, v] : a.options)
        (k == "--user" ? user : account) = v;
    if (user.empty() || a.rest.size() != 1) return usage();

    qkb::AuthorLogin login;
    if (!login.logIn("release", user, account)) return 1;
    ReleaseInput in;
    in.program = a.rest[0];
    in.password = login.password;
    in.bookFolder = a.folder;
    in.scratch = login.folders.tempData;
    const auto keyring = qkb::systemKeyring();
    if (qk::Status s = loadOrMakeUpdateKey(
            updateKeyPlace(login.folders, login.state.userId, keyring.get()), in.keys);
        !s) {
        std::fprintf(stderr, "qkb release: %s\n", s.message().c_str());
        return 1;
    }
    const ReleaseResult r = releaseProgram(*login.ftp, *login.http, login.state, in);
    if (!r.status) {
        std::fprintf(stderr, "qkb release: %s\n", r.status.message().c_str());
        return 1;
    }
    std::printf("released version %s at %s\n", r.version.c_str(), r.downloadAddress.c_str());
    return 0;
}

} // namespace

QKB_COMMAND("release", "release BOOK NEWPROGRAM --user NAME [--account URL] < password",
            runRelease);
