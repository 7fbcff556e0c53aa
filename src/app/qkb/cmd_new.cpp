/*
 * Runs the new command. It refuses a folder that already has a catalog file, and otherwise lets
 * BookFolder create one with the chosen keys and the current time.
 */
#include <cstdio>

#include "book_args.h"
#include "shell/delphi_time.h"

// qkb new BOOK: an empty book, a catalog file without entries.
namespace {

int runNew(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "new", a)) return 2;
    if (!a.rest.empty()) {
        std::fprintf(stderr, "usage: qkb new [--keys P,U] BOOK\n");
        return 2;
    }
    const qk::catalog::BookFolder folder(a.folder);
    std::error_code ec;
    if (qkb::fs::exists(folder.catalogFile(), ec)) {
        std::fprintf(stderr, "qkb new: %s already holds a book\n", a.folder.c_str());
        return 1;
    }
    // The creation time is taken as the book is made, and any failure status is printed and gives
    // exit code 1.
    if (qk::Status st = folder.create(qkb::bookKeys(a), qk::dtime::now()); !st) {
        std::fprintf(stderr, "qkb new: %s\n", st.message().c_str());
        return 1;
    }
    return 0;
}

QKB_COMMAND("new", "new [--keys P,U] BOOK", runNew);

} // namespace
