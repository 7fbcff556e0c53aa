/*
 * Runs qkb add from start to end: it parses and checks the options, opens the book, places a new
 * entry with myaddml, stores FILE as that entry's content when one is given, saves the catalog
 * with savemldata and prints the new entry's index. The order matters: FILE is checked before the
 * book is loaded, and content is stored only once the node exists. Every failure prints a reason
 * and returns before savemldata runs, so a failed add does not rewrite the catalog file.
 */
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "book_args.h"
#include "catalog/editing/add_entry.h"
#include "import/entry_content.h"
#include "shell/delphi_time.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/entry_save.h"
#include "view/entry_name.h"

// qkb add BOOK [--after N | --under N | --before N] [--name NAME] [FILE]: adds an entry, taking
// FILE (and its resource folder) as content, or an empty entry.
namespace {

namespace cat = qk::catalog;

int usage() {
    std::fprintf(stderr, "usage: qkb add [--keys P,U] BOOK [--after N | --under N | --before N] "
                         "[--name NAME] [FILE]\n");
    return 2;
}

// The creator's login name: the user running the tool.
std::string creatorName() {
    // An unset USER gives an empty creator name rather than a failure; the name is converted from
    // UTF-8 to GBK like the other text given to the catalog.
    const char* user = std::getenv("USER");
    return qk::gbk::fromUtf8(user ? user : "");
}

int runAdd(const qkb::Args& args) {
    qkb::BookArgs a;
    // Bad or unknown options return 2, the same code usage() gives.
    if (!qkb::parseBookArgs(args, "add", a, {"--after", "--under", "--before", "--name"})) return 2;
    // At most one positional after BOOK, the FILE.
    if (a.rest.size() > 1) return usage();
    std::optional<std::pair<cat::AddMode, std::size_t>> place;
    std::optional<std::string> name;
    for (const auto& [opt, value] : a.options) {
        if (opt == "--name") {
            name = value;
            continue;
        }
        std::size_t index = 0;
        // Only one of --after, --under and --before may be given: a second one, or an index that
        // is not all digits, gives the usage text. A repeated --name keeps the last value.
        if (place || !qkb::parseIndex(value, index)) return usage();
        // The catalog's three add commands: after (last among the siblings), under, before.
        cat::AddMode mode = opt == "--after"   ? cat::AddMode::after
                            : opt == "--under" ? cat::AddMode::child
                                               : cat::AddMode::before;
        place = std::make_pair(mode, index);
    }
    std::optional<qkb::fs::path> file;
    if (!a.rest.empty()) file = qkb::fs::path(a.rest[0]);
    std::error_code ec;
    if (file && !qkb::fs::is_regular_file(*file, ec)) {
        std::fprintf(stderr, "qkb add: %s is not a file\n", file->c_str());
        return 1;
    }

    cat::CatalogBook book;
    if (!qkb::openBook(a, "add", book)) return 1;
    cat::AddRequest req;
    if (place) {
        // nodeAt yields null for an index past the end, e.g. 5 in a book of five entries (0 to 4),
        // which is reported here.
        req.selected = book.tree.nodeAt(place->second);
        if (!req.selected) {
            std::fprintf(stderr, "qkb add: no entry %zu (the book has %zu)\n", place->second,
                         book.tree.size());
            return 1;
        }
        req.mode = place->first;
    } else if (!book.tree.empty()) {
        // Without a place the entry goes after the last top-level entry.
        req.selected = book.tree.lastTopLevel();
        req.mode = cat::AddMode::after;
    }
    // Without FILE the request carries the catalog's no-file word instead of a path.
    req.file = file ? qk::safepath::toGbk(*file) : std::string(cat::kNoFileWord);
    if (name) req.name = qk::gbk::fromUtf8(*name);
    cat::AddSettings settings;
    settings.creator = creatorName();
    // Names and file names are derived by the view layer's rules, so the entry is named as the
    // viewer would name it.
    settings.nameRule = [](std::string_view text) { return qk::view::getmlstr(text); };
    settings.fileNameRule = [](std::string_view path) { return qk::view::getmlstr1(path); };
    cat::AddResult added = cat::myaddml(book, req, settings);
    if (!added.node) {
        std::fprintf(stderr, "qkb add: %s\n",
                     added.message.empty() ? "the entry was not added" : added.message.c_str());
        return 1;
    }

    if (file) {
        // A page is localised as the desktop program does, in a scratch folder of this run.
        qkb::fs::path temp;
        // The scratch folder is private to this run, and the work folder inside it is named by the
        // process id; it is removed before the result is checked, so both failure and success
        // leave it gone.
        if (qk::Status st = qk::makePrivateTempFolder(temp); !st) {
            std::fprintf(stderr, "qkb add: %s\n", st.message().c_str());
            return 1;
        }
        qk::import::ContentPlaces places;
        places.working = a.folder;
        places.tempWork = qk::tempWorkFolder(temp, false) / ("add-" + std::to_string(::getpid()));
        const qk::import::StoredContent out =
            qk::import::storeFileAsContent(book, added.node, *file, places);
        std::error_code ec;
        qkb::fs::remove_all(places.tempWork, ec);
        if (!out.ok()) {
            std::fprintf(stderr, "qkb add: %s\n",
                         out.tooLarge ? qk::store::kTextTooLargeText
                                      : out.status.message().c_str());
            return 1;
        }
        for (const auto& w : out.warnings)
            std::fprintf(stderr, "qkb add: warning: %s\n", w.c_str());
    }

    // The node is kept before saving so that its index can be looked up once the catalog is
    // written.
    cat::CatalogNode* node = added.node;
    qk::Status st = cat::savemldata(book, qkb::bookLocation(a.folder), 0);
    if (!st) {
        std::fprintf(stderr, "qkb add: %s\n", st.message().c_str());
        return 1;
    }
    // The printed index counts from 0, the same numbering --after, --under and --before take.
    std::printf("%zu\n", book.tree.indexOf(node));
    return 0;
}

QKB_COMMAND("add",
            "add [--keys P,U] BOOK [--after N | --under N | --before N] [--name NAME] [FILE]",
            runAdd);

} // namespace
