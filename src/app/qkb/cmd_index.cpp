/*
 * Runs the index command. --documents is taken out before parseBookArgs, then buildSearchTexts
 * writes the missing search texts. Its OfficeText converter and document scratch space sit in a
 * per-process folder inside the private temp folder. That folder is removed right after, and the
 * catalog is saved only when at least one text was written.
 */
#include <cstdio>
#include <unistd.h>

#include "book_args.h"
#include "search/search_index.h"
#include "shell/folders.h"

// qkb index BOOK [--documents]: writes the missing search text files (pages; with
// --documents also Word and other documents, through LibreOffice) and prints how many.
namespace {

int runIndex(const qkb::Args& input) {
    qkb::Args args;
    bool documents = false;
    for (const auto& a : input) {
        if (a == "--documents")
            documents = true;
        else
            args.push_back(a);
    }
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "index", a)) return 2;
    if (!a.rest.empty()) {
        std::fprintf(stderr, "usage: qkb index [--keys P,U] BOOK [--documents]\n");
        return 2;
    }
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "index", book)) return 1;

    qkb::fs::path temp;
    if (qk::Status st = qk::makePrivateTempFolder(temp); !st) {
        std::fprintf(stderr, "qkb index: %s\n", st.message().c_str());
        return 1;
    }
    // The process id in the name keeps concurrent runs apart.
    const qkb::fs::path scratch = temp / ("index-" + std::to_string(::getpid()));
    qk::search::OfficeText office({}, scratch / "office");
    qk::search::IndexOptions options;
    options.documents = documents;
    options.office = &office;
    options.scratch = scratch / "doc";
    const qk::search::IndexResult r = qk::search::buildSearchTexts(book, a.folder, options);
    std::error_code ec;
    // The scratch folder is removed whatever the outcome, and a failure to remove it is not
    // reported.
    qkb::fs::remove_all(scratch, ec);
    for (const auto& w : r.warnings)
        std::fprintf(stderr, "qkb index: skipped entry %s\n", w.c_str());
    // When nothing was written, the catalog file is left untouched.
    if (r.written > 0) {
        if (qk::Status st = qk::catalog::savemldata(book, qkb::bookLocation(a.folder), 0); !st) {
            std::fprintf(stderr, "qkb index: %s\n", st.message().c_str());
            return 1;
        }
    }
    // The count is printed even when it is 0.
    std::printf("%zu\n", r.written);
    return 0;
}

} // namespace

QKB_COMMAND("index", "index [--keys P,U] BOOK [--documents]", runIndex);
