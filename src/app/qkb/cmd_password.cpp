#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "book_args.h"
#include "shell/gbk.h"
#include "store/password/entry_password.h"

// qkb password BOOK INDEX [--inherit] [--old-stdin]: sets an entry's reading password from
// standard input (with --old-stdin the old password is the first line, the new one the
// second); an empty new password removes the protection.
// qkb check-password BOOK INDEX: exit 0 when the password on standard input opens the entry.
namespace {

namespace cat = qk::catalog;
namespace st = qk::store;

// One line of standard input without its line end (UTF-8 in, GBK out).
std::string readLine() {
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return qk::gbk::fromUtf8(line);
}

// Takes the flags without values out of `args`.
qkb::Args takeFlags(const qkb::Args& args, std::initializer_list<const char*> flags,
                    std::vector<std::string>& found) {
    qkb::Args rest;
    for (const auto& a : args) {
        bool flag = false;
        for (const char* f : flags)
            flag |= a == f;
        if (flag)
            found.push_back(a);
        else
            rest.push_back(a);
    }
    return rest;
}

bool has(const std::vector<std::string>& found, const char* flag) {
    return std::find(found.begin(), found.end(), flag) != found.end();
}

int runPassword(const qkb::Args& args) {
    std::vector<std::string> flags;
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(takeFlags(args, {"--inherit", "--old-stdin"}, flags), "password", a))
        return 2;
    if (a.rest.size() != 1) {
        std::fprintf(stderr, "usage: qkb password [--keys P,U] BOOK INDEX [--inherit] "
                             "[--old-stdin] < PASSWORD\n");
        return 2;
    }
    cat::CatalogBook book;
    cat::CatalogNode* node = nullptr;
    if (!qkb::openBook(a, "password", book) || !qkb::entryAt(book, a.rest[0], "password", node))
        return 1;
    st::PasswordChange change;
    if (has(flags, "--old-stdin")) change.oldPassword = readLine();
    change.newPassword = readLine();
    change.confirmation = change.newPassword;
    change.inherit = has(flags, "--inherit");
    const st::PasswordChangeResult r = st::setEntryPassword(book, *node, change);
    if (!r.ok()) {
        std::fprintf(stderr, "qkb password: %s\n", r.message.c_str());
        return 1;
    }
    if (qk::Status s = cat::savemldata(book, qkb::bookLocation(a.folder), 0); !s) {
        std::fprintf(stderr, "qkb password: %s\n", s.message().c_str());
        return 1;
    }
    return 0;
}

int runCheck(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "check-password", a)) return 2;
    if (a.rest.size() != 1) {
        std::fprintf(stderr, "usage: qkb check-password [--keys P,U] BOOK INDEX < PASSWORD\n");
        return 2;
    }
    cat::CatalogBook book;
    cat::CatalogNode* node = nullptr;
    if (!qkb::openBook(a, "check-password", book) ||
        !qkb::entryAt(book, a.rest[0], "check-password", node))
        return 1;
    const cat::CatalogNode* guard = st::protectingEntry(*node);
    if (!guard) {
        std::printf("entry %s has no password\n", a.rest[0].c_str());
        return 0;
    }
    if (guard != node)
        std::printf("entry %s is protected by entry %zu\n", a.rest[0].c_str(),
                    book.tree.indexOf(guard));
    if (!st::passwordOpens(*node, readLine())) {
        std::fprintf(stderr, "qkb check-password: %s\n", st::pwtext::kWrong);
        return 1;
    }
    return 0;
}

QKB_COMMAND("password", "password [--keys P,U] BOOK INDEX [--inherit] [--old-stdin] < PASSWORD",
            runPassword);
QKB_COMMAND("check-password", "check-password [--keys P,U] BOOK INDEX < PASSWORD", runCheck);

} // namespace
