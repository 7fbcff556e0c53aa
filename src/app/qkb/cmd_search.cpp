/*
 * Searches a book's catalog. It removes --no-pinyin, parses --mode and --under, converts the UTF-8
 * query to GBK and prepares it, then opens the book. scanRange picks the entries to visit, an
 * EntryMatcher tests each one, reading entry texts through FullTextSource, and listSearch collects
 * the hit indexes. The hits are printed with their names converted back to UTF-8.
 */
#include <cstdio>
#include <string>

#include "book_args.h"
#include "search/catalog_search.h"
#include "search/full_text.h"
#include "shell/gbk.h"

// qkb search BOOK QUERY [--mode name|text|unit|number|date|status] [--under N] [--no-pinyin]:
// one line per hit in catalog order, "index<TAB>name"; exit 0 with hits, 1 with none, 2 on
// bad input. --under N is the scope box with entry N selected.
namespace {

namespace s = qk::search;

int usage() {
    std::fprintf(stderr, "usage: qkb search [--keys P,U] BOOK QUERY "
                         "[--mode name|text|unit|number|date|status] [--under N] "
                         "[--no-pinyin]\n");
    return 2;
}

// Exact, case-sensitive match; an unknown word leaves mode untouched and makes runSearch exit with
// usage.
bool parseMode(const std::string& name, s::SearchMode& mode) {
    static const std::pair<const char*, s::SearchMode> modes[] = {
        {"name", s::SearchMode::Name},          {"text", s::SearchMode::FullText},
        {"unit", s::SearchMode::IssuingUnit},   {"number", s::SearchMode::DocumentNumber},
        {"date", s::SearchMode::EffectiveDate}, {"status", s::SearchMode::FileStatus},
    };
    for (const auto& [n, m] : modes)
        if (name == n) {
            mode = m;
            return true;
        }
    return false;
}

int runSearch(const qkb::Args& input) {
    qkb::Args args;
    bool pinyin = true;
    for (const auto& a : input) {
        if (a == "--no-pinyin")
            pinyin = false;
        else
            args.push_back(a);
    }
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "search", a, {"--mode", "--under"})) return 2;
    if (a.rest.size() != 1) return usage();
    s::SearchMode mode = s::SearchMode::Name;
    // A value of -1 means no scope, so the whole catalog is scanned; a repeated --under keeps the
    // last index.
    int under = -1;
    for (const auto& [opt, value] : a.options) {
        if (opt == "--mode" && !parseMode(value, mode)) return usage();
        if (opt == "--under") {
            std::size_t n = 0;
            if (!qkb::parseIndex(value, n)) return usage();
            under = static_cast<int>(n);
        }
    }
    const std::string raw = qk::gbk::fromUtf8(a.rest[0]);
    const std::string query = s::prepareQuery(raw);
    // A query that preparation leaves empty is rejected before the book is opened.
    if (query.empty()) {
        std::fprintf(stderr, "qkb search: 查找的关键词不能为空!\n");
        return 2;
    }

    qk::catalog::CatalogBook book;
    // Failures here exit 2, because exit 1 is reserved for "no hits".
    if (!qkb::openBook(a, "search", book)) return 2;
    if (under >= 0 && static_cast<std::size_t>(under) >= book.tree.size()) {
        std::fprintf(stderr, "qkb search: no entry %d (the book has %zu)\n", under,
                     book.tree.size());
        return 2;
    }
    const auto range = s::scanRange(book.tree, under, under >= 0);
    // When there is no range to scan, the search counts as having no hits.
    if (!range) return 1;
    s::LocalEntryFiles files(a.folder);
    s::FullTextSource texts(files, book.keys);
    // Pinyin initials are matched only when they are not turned off and initialsFlag accepts the
    // raw, unprepared query.
    const s::EntryMatcher match(mode, query, pinyin && s::initialsFlag(raw), &texts);
    const s::ListResult result = s::listSearch(book.tree, *range, match);
    for (std::size_t i : result.hits) {
        const std::string name = qk::gbk::toUtf8(book.tree.nodeAt(i)->name());
        std::printf("%zu\t%s\n", i, name.c_str());
    }
    return result.hits.empty() ? 1 : 0;
}

} // namespace

QKB_COMMAND("search",
            "search [--keys P,U] BOOK QUERY [--mode name|text|unit|number|date|status] "
            "[--under N] [--no-pinyin]",
            runSearch);
