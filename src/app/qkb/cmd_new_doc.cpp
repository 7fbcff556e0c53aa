/*
 * Runs the new-doc command. It opens the book, checks the optional --after index, sets up the
 * office places and gets the blank Word or Excel template from the home folder's office folder.
 * addBlankDocument then adds that template as a new entry. The places are removed whether or not
 * the add worked, and only a successful add leads to saving the book and printing the new entry's
 * index.
 */
#include <cstdio>
#include <cstdlib>

#include "book_args.h"
#include "catalog/catalog_file.h"
#include "office_places.h"
#include "shell/gbk.h"

// qkb new-doc BOOK word|excel [--after N]: a blank Word or Excel document as a new entry, from
// the blank template kept in the home folder (made with LibreOffice the first time).
namespace {

int usage() {
    std::fprintf(stderr, "usage: qkb new-doc [--keys P,U] BOOK word|excel [--after N]\n");
    return 2;
}

int runNewDoc(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "new-doc", a, {"--after"})) return 2;
    // Exactly one word must follow the book, and it must be word or excel.
    if (a.rest.size() != 1 || (a.rest[0] != "word" && a.rest[0] != "excel")) return usage();
    const bool excel = a.rest[0] == "excel";
    std::optional<std::size_t> after;
    // --after is the only option accepted here. When it is given twice, the last value wins.
    for (const auto& [opt, value] : a.options) {
        std::size_t i = 0;
        if (!qkb::parseIndex(value, i)) return usage();
        after = i;
    }
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "new-doc", book)) return 1;
    qk::catalog::CatalogNode* place = nullptr;
    if (after && !(place = book.tree.nodeAt(*after))) {
        std::fprintf(stderr, "qkb new-doc: no entry %zu (the book has %zu)\n", *after,
                     book.tree.size());
        return 1;
    }
    qk::office::OfficePlaces places;
    if (!qkb::officePlaces(a.folder, "new-doc", places)) return 1;
    const qk::office::OfficeProgram office({}, places.scratch / "lo");
    qkb::fs::path blank;
    qk::Status st = qk::office::blankTemplate(
        office, qk::homeFolder(qk::currentProgramFile()) / "office", excel, blank);
    qk::catalog::CatalogNode* node = nullptr;
    if (st) {
        const char* user = std::getenv("USER");
        node = qk::office::addBlankDocument(book, place, blank, 1, places,
                                            qk::gbk::fromUtf8(user ? user : ""), st);
    }
    qkb::removePlaces(places);
    // A failed template step leaves node null, and either failure prints st's message.
    if (!st || !node) {
        std::fprintf(stderr, "qkb new-doc: %s\n", st.message().c_str());
        return 1;
    }
    // Saving happens only after the scratch places are gone, so a failed save leaves no scratch
    // behind.
    if (qk::Status s = qk::catalog::savemldata(book, qkb::bookLocation(a.folder), 0); !s) {
        std::fprintf(stderr, "qkb new-doc: %s\n", s.message().c_str());
        return 1;
    }
    // The printed index is the new entry's position in tree order, the numbering the other
    // commands take.
    std::printf("%zu\n", book.tree.indexOf(node));
    return 0;
}

} // namespace

QKB_COMMAND("new-doc", "new-doc [--keys P,U] BOOK word|excel [--after N]", runNewDoc);
