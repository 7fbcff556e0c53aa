/*
 * Runs the get command. It opens the book, finds the entry by index and locates its data file. It
 * then reads the data file's prefix and the first payload item to learn the main file's stored
 * name. getcomfile extracts into OUTDIR only after that name is shown to stay inside OUTDIR with
 * no path separator, and the printed result is the path getcomfile reports.
 */
#include <cstdio>

#include "book_args.h"
#include "shell/safe_path.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "store/entry_save.h"
#include "packing/raw_file.h"
#include "store/payload.h"

// qkb get BOOK INDEX OUTDIR: extracts the entry's main file (under its stored name) and its
// resource folder into OUTDIR.
namespace {

int runGet(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "get", a)) return 2;
    std::size_t index = 0;
    // Exactly two arguments must follow the book: a valid index and OUTDIR.
    if (a.rest.size() != 2 || !qkb::parseIndex(a.rest[0], index)) {
        std::fprintf(stderr, "usage: qkb get [--keys P,U] BOOK INDEX OUTDIR\n");
        return 2;
    }
    qkb::fs::path outDir = a.rest[1];
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "get", book)) return 1;
    const qk::catalog::CatalogNode* node = book.tree.nodeAt(index);
    if (!node) {
        std::fprintf(stderr, "qkb get: no entry %zu (the book has %zu)\n", index, book.tree.size());
        return 1;
    }
    std::string why;
    // When no data file path can be formed, dataFilePath leaves the reason in why.
    auto dataFile = qk::store::dataFilePath(a.folder, node->record(), &why);
    if (!dataFile) {
        std::fprintf(stderr, "qkb get: %s\n", why.c_str());
        return 1;
    }
    std::error_code ec;
    // An entry with zero data length, or whose data file is not a regular file, is reported as
    // having no content.
    if (node->record().dataLength() == 0 || !qkb::fs::is_regular_file(*dataFile, ec)) {
        std::fprintf(stderr, "qkb get: entry %zu has no content\n", index);
        return 1;
    }

    // The main file keeps the name it was stored under: the first file item at the top.
    std::string mainName;
    {
        qk::pack::RawFile raw(*dataFile, qk::pack::RawFile::Open::read);
        qk::store::DataFilePrefix prefix;
        if (!raw.isOpen() || !qk::store::readDataFilePrefix(raw, prefix)) {
            std::fprintf(stderr, "qkb get: cannot read %s\n", dataFile->c_str());
            return 1;
        }
        // A file too short to hold an item is not walked, so mainName stays empty and the entry is
        // reported as empty.
        if (prefix.fileSize >= prefix.payloadOffset + 14) {
            // The callback ends the walk after the first item by returning an error status. A
            // folder item first leaves mainName empty, and a file item gives its name.
            qk::store::readPayloadItems(raw, prefix.payloadOffset + 4, 0,
                                        [&](const qk::store::PayloadItem& item) -> qk::Status {
                                            if (item.kind == qk::store::kItemFolder)
                                                return qk::Status::error("stop");
                                            if (mainName.empty()) mainName = item.name;
                                            return qk::Status::error("stop");
                                        });
        }
    }
    if (mainName.empty()) {
        std::fprintf(stderr, "qkb get: entry %zu has no content\n", index);
        return 1;
    }
    auto target = qk::safepath::resolveInside(outDir, mainName, &why);
    // A name holding a slash or backslash is refused even when it resolves inside OUTDIR, so the
    // main file always lands directly in OUTDIR.
    if (!target || mainName.find_first_of("/\\") != std::string::npos) {
        std::fprintf(stderr, "qkb get: refused stored name: %s\n", why.c_str());
        return 1;
    }
    // OUTDIR is created only after the name has passed, so a refused entry leaves no new folder
    // behind.
    if (!qk::fileutil::ensureDir(outDir)) {
        std::fprintf(stderr, "qkb get: cannot create %s\n", outDir.c_str());
        return 1;
    }
    qk::store::CurrentEntry current;
    qk::store::GetComResult r = qk::store::getcomfile(
        *target, *dataFile, qk::store::GetPurpose::extract, current, book.keys);
    if (!r.status) {
        std::fprintf(stderr, "qkb get: %s\n", r.status.message().c_str());
        return 1;
    }
    // Success with an empty result means nothing was written, and foreignDeleted adds that the
    // data file belonged to another entry.
    if (r.result.empty()) {
        std::fprintf(stderr, "qkb get: entry %zu: nothing extracted%s\n", index,
                     r.foreignDeleted ? " (the data file belonged to another entry)" : "");
        return 1;
    }
    std::printf("%s\n", r.result.c_str());
    return 0;
}

QKB_COMMAND("get", "get [--keys P,U] BOOK INDEX OUTDIR", runGet);

} // namespace
