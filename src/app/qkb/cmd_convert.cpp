#include <cstdio>

#include "book_args.h"
#include "catalog/catalog_file.h"
#include "office_places.h"
#include "shell/gbk.h"

// qkb convert BOOK INDEX --to page|text: a Word entry into a page (with its pictures and search
// text) or into rich text, or a page into rich text, through LibreOffice.
namespace {

int usage() {
    std::fprintf(stderr, "usage: qkb convert [--keys P,U] BOOK INDEX --to page|text\n");
    return 2;
}

int runConvert(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "convert", a, {"--to"})) return 2;
    std::size_t index = 0;
    if (a.rest.size() != 1 || !qkb::parseIndex(a.rest[0], index) || a.options.size() != 1)
        return usage();
    const std::string& to = a.options[0].second;
    if (to != "page" && to != "text") return usage();
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "convert", book)) return 1;
    qk::office::OfficePlaces places;
    if (!qkb::officePlaces(a.folder, "convert", places)) return 1;
    const qk::office::OfficeProgram office({}, places.scratch / "lo");
    const qk::Status st = qk::office::convertEntry(
        book, index, to == "page" ? qk::office::Target::Page : qk::office::Target::Text, office,
        places);
    qkb::removePlaces(places);
    if (!st) {
        std::fprintf(stderr, "qkb convert: %s\n", st.message().c_str());
        return 1;
    }
    if (qk::Status s = qk::catalog::savemldata(book, qkb::bookLocation(a.folder), 0); !s) {
        std::fprintf(stderr, "qkb convert: %s\n", s.message().c_str());
        return 1;
    }
    return 0;
}

} // namespace

QKB_COMMAND("convert", "convert [--keys P,U] BOOK INDEX --to page|text", runConvert);
