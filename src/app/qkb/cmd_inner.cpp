/*
 * Runs the inner command. It reads the book's catalog file whole, unpacks it with the scheme built
 * from the book's keys, and writes the inner image to OUT atomically.
 */
#include <cstdio>

#include "book_args.h"

// qkb inner BOOK OUT: the unpacked inner image of the catalog file (length, header, packed
// tree text, records, ...).
namespace {

int runInner(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "inner", a)) return 2;
    if (a.rest.size() != 1) {
        std::fprintf(stderr, "usage: qkb inner [--keys P,U] BOOK OUT\n");
        return 2;
    }
    qkb::fs::path file = qk::catalog::BookFolder(a.folder).catalogFile();
    std::string bytes;
    if (!qk::fileutil::readFile(file, bytes)) {
        std::fprintf(stderr, "qkb inner: cannot read %s\n", file.c_str());
        return 1;
    }
    std::string inner;
    qk::catalog::LoadResult r =
        qk::catalog::unpackInnerImage(bytes, qk::pack::Scheme(qkb::bookKeys(a)), inner);
    // Only code 1 means success. Any other code prints the loader's message, or "not a catalog
    // file" when the message is empty.
    if (r.code != 1) {
        std::fprintf(stderr, "qkb inner: %s: %s\n", file.c_str(),
                     r.message.empty() ? "not a catalog file" : r.message.c_str());
        return 1;
    }
    qk::Status st = qk::fileutil::writeFileAtomic(a.rest[0], inner);
    if (!st) {
        std::fprintf(stderr, "qkb inner: %s\n", st.message().c_str());
        return 1;
    }
    return 0;
}

QKB_COMMAND("inner", "inner [--keys P,U] BOOK OUT", runInner);

} // namespace
