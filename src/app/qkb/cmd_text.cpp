/*
 * Prints the plain text of one catalog entry: it checks the index and the entry's content kind,
 * turns away office documents, finds the entry's data file, reads it with the book's keys and
 * passes the content to plainTextOf, writing the result to stdout as UTF-8.
 */
#include <cstdio>
#include <string>

#include "book_args.h"
#include "search/entry_text.h"
#include "shell/gbk.h"
#include "store/data_file.h"

// qkb text BOOK INDEX: the plain text (UTF-8) of an entry of a text kind: rich text through
// the RTF reader, a page through its visible text, plain text as stored.
namespace {

int runText(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "text", a)) return 2;
    std::size_t index = 0;
    if (a.rest.size() != 1 || !qkb::parseIndex(a.rest[0], index)) {
        std::fprintf(stderr, "usage: qkb text [--keys P,U] BOOK INDEX\n");
        return 2;
    }
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "text", book)) return 1;
    const qk::catalog::CatalogNode* node = book.tree.nodeAt(index);
    if (!node) {
        std::fprintf(stderr, "qkb text: no entry %zu (the book has %zu)\n", index,
                     book.tree.size());
        return 1;
    }
    const int kind = node->record().contentKind();
    // Text and indexed kinds pass here, but document kinds are refused next even when they are
    // indexed.
    if (!qk::search::isTextKind(kind) && !qk::search::isIndexedKind(kind)) {
        std::fprintf(stderr, "qkb text: entry %zu is not text (content kind %d)\n", index, kind);
        return 1;
    }
    if (qk::search::isDocumentKind(kind)) {
        std::fprintf(stderr, "qkb text: entry %zu is an office document; see qkb index\n", index);
        return 1;
    }
    std::string why;
    auto dataFile = qk::store::dataFilePath(a.folder, node->record(), &why);
    if (!dataFile) {
        std::fprintf(stderr, "qkb text: %s\n", why.c_str());
        return 1;
    }
    std::string content;
    std::error_code ec;
    // A missing data file is no error: content stays empty and is passed on as such.
    if (qkb::fs::is_regular_file(*dataFile, ec)) {
        if (qk::Status st = qk::search::readMainFile(*dataFile, book.keys, content); !st) {
            std::fprintf(stderr, "qkb text: %s\n", st.message().c_str());
            return 1;
        }
    }
    const std::string text = qk::gbk::toUtf8(qk::search::plainTextOf(kind, content));
    std::fwrite(text.data(), 1, text.size(), stdout);
    // A trailing newline is added only when missing; empty text prints nothing at all.
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    return 0;
}

} // namespace

QKB_COMMAND("text", "text [--keys P,U] BOOK INDEX", runText);
