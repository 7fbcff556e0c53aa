/*
 * Turns one source file into new catalog entries next to an anchor entry. It reads the source as
 * GBK text: Word files go through OfficeText and other files through plainTextAsGbk. It cuts the
 * text into pieces with the wildcard pattern, hands them to addPieces and prints each added entry.
 * A scratch folder named after the process id holds the conversion and piece files and is removed
 * once addPieces returns. The book is saved whenever at least one piece was added, even when
 * addPieces also reports a failure.
 */
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "book_args.h"
#include "search/document_split.h"
#include "search/office_text.h"
#include "shell/file_util.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/text_encoding.h"
#include "view/entry_name.h"

// qkb split BOOK FILE [--pattern P] [--before N]: cuts FILE (text, or ".doc"/".docx" through
// LibreOffice) into entries at every line matching the pattern and prints the new entries'
// indexes and names, in catalog order.
namespace {

namespace s = qk::search;

int usage() {
    std::fprintf(stderr, "usage: qkb split [--keys P,U] BOOK FILE [--pattern P] [--before N]\n");
    return 2;
}

int runSplit(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "split", a, {"--pattern", "--before"})) return 2;
    if (a.rest.size() != 1) return usage();
    std::string pattern(s::kDefaultSplitPattern);
    std::optional<std::size_t> before;
    for (const auto& [opt, value] : a.options) {
        // The text is matched as GBK, so the pattern given in UTF-8 is converted to match it.
        if (opt == "--pattern") pattern = qk::gbk::fromUtf8(value);
        if (opt == "--before") {
            std::size_t n = 0;
            if (!qkb::parseIndex(value, n)) return usage();
            before = n;
        }
    }
    const qkb::fs::path source = a.rest[0];
    std::error_code ec;
    if (!qkb::fs::is_regular_file(source, ec)) {
        std::fprintf(stderr, "qkb split: %s\n", s::kNoSourceText);
        return 1;
    }

    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "split", book)) return 1;
    // Without --before the pieces go at the first entry, or with a null anchor into an empty book;
    // with --before 5 in a book of 3 entries nodeAt yields nothing and the run stops.
    qk::catalog::CatalogNode* anchor = book.tree.empty() ? nullptr : book.tree.nodeAt(0);
    if (before) {
        anchor = book.tree.nodeAt(*before);
        if (!anchor) {
            std::fprintf(stderr, "qkb split: no entry %zu (the book has %zu)\n", *before,
                         book.tree.size());
            return 1;
        }
    }

    qkb::fs::path temp;
    if (qk::Status st = qk::makePrivateTempFolder(temp); !st) {
        std::fprintf(stderr, "qkb split: %s\n", st.message().c_str());
        return 1;
    }
    // The process id keeps two runs at once from sharing a scratch folder.
    const qkb::fs::path scratch = temp / ("split-" + std::to_string(::getpid()));
    std::string text;
    std::string ext = source.extension().string();
    // Lowercased so that "REPORT.DOCX" also goes through the Word conversion.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".doc" || ext == ".docx") {
        s::OfficeText office({}, scratch / "office");
        if (!office.toText(source, text)) {
            qkb::fs::remove_all(scratch, ec);
            std::fprintf(stderr, "qkb split: %s\n", s::kWordConvertText);
            return 1;
        }
    } else {
        std::string bytes;
        if (!qk::fileutil::readFile(source, bytes)) {
            std::fprintf(stderr, "qkb split: cannot read %s\n", source.c_str());
            return 1;
        }
        text = qk::textenc::plainTextAsGbk(bytes);
    }

    const std::vector<std::string> pieces =
        s::splitPieces(s::splitLines(text), s::WildcardPattern(pattern));
    s::SplitPlaces places;
    places.working = a.folder;
    places.scratch = scratch / "text";
    const char* user = std::getenv("USER");
    places.settings.creator = qk::gbk::fromUtf8(user ? user : "");
    places.settings.nameRule = [](std::string_view t) { return qk::view::getmlstr(t); };
    places.settings.fileNameRule = [](std::string_view p) { return qk::view::getmlstr1(p); };
    // The piece scratch folder has to exist before addPieces writes into it.
    qk::fileutil::ensureDir(places.scratch);
    const s::SplitResult r = s::addPieces(book, anchor, pieces, places);
    qkb::fs::remove_all(scratch, ec);
    // Saved before the status is checked, so pieces added before a failure stay in the book.
    if (!r.added.empty()) {
        if (qk::Status st = qk::catalog::savemldata(book, qkb::bookLocation(a.folder), 0); !st) {
            std::fprintf(stderr, "qkb split: %s\n", st.message().c_str());
            return 1;
        }
    }
    if (!r.status) {
        std::fprintf(stderr, "qkb split: %s\n", r.status.message().c_str());
        return 1;
    }
    // Catalog order: the last piece added stands first.
    for (auto it = r.added.rbegin(); it != r.added.rend(); ++it) {
        // Names are kept as GBK in the catalog and converted back to UTF-8 for the terminal.
        const std::string name = qk::gbk::toUtf8((*it)->name());
        std::printf("%zu\t%s\n", book.tree.indexOf(*it), name.c_str());
    }
    return 0;
}

} // namespace

QKB_COMMAND("split", "split [--keys P,U] BOOK FILE [--pattern P] [--before N]", runSplit);
