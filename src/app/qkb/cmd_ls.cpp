#include <cstdio>

#include "book_args.h"
#include "shell/gbk.h"

// qkb ls BOOK: one line per entry in tree order: index, depth, kind, data length, name (UTF-8).
namespace {

int runLs(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "ls", a)) return 2;
    if (!a.rest.empty()) {
        std::fprintf(stderr, "usage: qkb ls [--keys P,U] BOOK\n");
        return 2;
    }
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "ls", book)) return 1;
    std::size_t index = 0;
    for (const qk::catalog::CatalogNode* n : book.tree.order()) {
        const auto& r = n->record();
        std::printf("%zu\t%d\t%u\t%d\t%s\n", index++, n->level(), unsigned{r.contentKind()},
                    r.dataLength(), qk::gbk::toUtf8(n->name()).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

QKB_COMMAND("ls", "ls [--keys P,U] BOOK", runLs);

} // namespace
