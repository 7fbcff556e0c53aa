/*
 * Exports a book in five forms: a compiled help file, a static site, an entry's branch as ordinary
 * files, one entry's document, and an EPUB. runExport removes the form word and dispatches to a
 * runner. Each runner parses the book arguments, opens the book and passes localExportBook to the
 * matching exporter. The exporter also gets a report whose failure callback prints lines to
 * stderr. Exceptions from any runner are caught in runExport and exit with 1.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "book_args.h"
#include "export/chm/chm_compile.h"
#include "export/epub/epub_export.h"
#include "export/export_book.h"
#include "export/files/entry_files.h"
#include "export/site/site_export.h"
#include "shell/folders.h"
#include "shell/gbk.h"

// qkb export chm BOOK OUT.chm [--home] [--no-index] [--no-search]
// qkb export site BOOK DIR
// qkb export files BOOK INDEX DIR      the entry and its descendants as ordinary files
// qkb export entry BOOK INDEX FILE     one entry's document
// qkb export epub BOOK OUT.epub
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: qkb export chm [--keys P,U] BOOK OUT.chm [--home] [--no-index] [--no-search]\n"
    "       qkb export site [--keys P,U] BOOK DIR\n"
    "       qkb export files [--keys P,U] BOOK INDEX DIR\n"
    "       qkb export entry [--keys P,U] BOOK INDEX FILE\n"
    "       qkb export epub [--keys P,U] BOOK OUT.epub\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Takes a flag out of the arguments; true when it was there.
bool takeFlag(qkb::Args& args, const char* flag) {
    // Only the first occurrence is removed, so a repeated flag stays in args.
    auto it = std::find(args.begin(), args.end(), flag);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

// Failure lines come from the exporter as GBK text and are converted to UTF-8 before printing.
qk::exports::ExportReport printer() {
    qk::exports::ExportReport r;
    r.failure = [](const std::string& line) {
        std::fprintf(stderr, "qkb export: %s\n", qk::gbk::toUtf8(line).c_str());
    };
    return r;
}

// args is taken by value because the flags are removed from it before parseBookArgs sees the rest.
int runChm(qkb::Args args) {
    qk::exports::ChmOptions options;
    options.homePage = takeFlag(args, "--home");
    options.index = !takeFlag(args, "--no-index");
    options.search = !takeFlag(args, "--no-search");
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "export chm", a)) return 2;
    if (a.rest.size() != 1) return usage();
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "export chm", book)) return 1;
    // The name goes through chmOutputName and is made absolute; this is also the path printed on
    // success.
    const fs::path out = fs::absolute(qk::exports::chmOutputName(a.rest[0]));
    const fs::path compiler = qk::exports::chmCompiler();
    auto job = qk::exports::exportChm(qk::exports::localExportBook(a.folder, book), options, out,
                                      compiler, printer());
    if (!job.status) {
        // On failure the job's log lines are printed, indented, before the error.
        for (const auto& line : job.log)
            std::fprintf(stderr, "  %s\n", line.c_str());
        std::fprintf(stderr, "qkb export chm: %s\n", job.status.message().c_str());
        return 1;
    }
    std::printf("%s (%zu pages%s)\n", out.c_str(), job.pages,
                job.searchDropped ? ", without full-text search" : "");
    return 0;
}

int runSite(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "export site", a)) return 2;
    if (a.rest.size() != 1) return usage();
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "export site", book)) return 1;
    // The site kit is looked up in the data folder of the running program, not in the book folder.
    const fs::path kit = qk::dataFolder(qk::currentProgramFile()) / qk::exports::kSiteKitFolder;
    auto job = qk::exports::exportSite(qk::exports::localExportBook(a.folder, book), a.rest[0], kit,
                                       printer());
    if (!job.status) {
        std::fprintf(stderr, "qkb export site: %s\n", job.status.message().c_str());
        return 1;
    }
    // The job's page count is printed as the number of entries.
    std::printf("%s (%zu entries)\n", job.index.c_str(), job.pages);
    return 0;
}

// Shared by files and entry. rest[0] is a zero-based entry index and rest[1] the destination, so a
// book of 10 entries accepts 0 to 9. A wrong argument count prints the usage but still returns
// false, so the caller exits with 1.
bool entryArgs(const qkb::Args& args, const char* cmd, qkb::BookArgs& a, std::size_t& index,
               qk::catalog::CatalogBook& book) {
    if (!qkb::parseBookArgs(args, cmd, a)) return false;
    if (a.rest.size() != 2 || !qkb::parseIndex(a.rest[0], index)) {
        usage();
        return false;
    }
    if (!qkb::openBook(a, cmd, book)) return false;
    if (index >= book.tree.size()) {
        std::fprintf(stderr, "qkb %s: no entry %zu (the book has %zu)\n", cmd, index,
                     book.tree.size());
        return false;
    }
    return true;
}

int runFiles(const qkb::Args& args) {
    qkb::BookArgs a;
    std::size_t index = 0;
    qk::catalog::CatalogBook book;
    if (!entryArgs(args, "export files", a, index, book)) return 1;
    auto job = qk::exports::exportBranch(qk::exports::localExportBook(a.folder, book), index,
                                         a.rest[1], printer());
    if (!job.status) {
        std::fprintf(stderr, "qkb export files: %s\n", job.status.message().c_str());
        return 1;
    }
    for (const auto& f : job.files)
        std::printf("%s\n", f.c_str());
    // Written files are listed even when some entries failed, and any recorded failure still makes
    // the exit code 1.
    return job.failuresGbk.empty() ? 0 : 1;
}

int runEntry(const qkb::Args& args) {
    qkb::BookArgs a;
    std::size_t index = 0;
    qk::catalog::CatalogBook book;
    if (!entryArgs(args, "export entry", a, index, book)) return 1;
    const fs::path target = a.rest[1];
    if (auto s = qk::exports::exportEntryFile(qk::exports::localExportBook(a.folder, book), index,
                                              target);
        !s) {
        std::fprintf(stderr, "qkb export entry: %s\n", s.message().c_str());
        return 1;
    }
    std::printf("%s\n", target.c_str());
    return 0;
}

int runEpub(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "export epub", a)) return 2;
    if (a.rest.size() != 1) return usage();
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "export epub", book)) return 1;
    const fs::path out = fs::absolute(a.rest[0]);
    auto job =
        qk::exports::exportEpub(qk::exports::localExportBook(a.folder, book), out, printer());
    if (!job.status) {
        std::fprintf(stderr, "qkb export epub: %s\n", job.status.message().c_str());
        return 1;
    }
    std::printf("%s (%zu documents, %zu pictures)\n", out.c_str(), job.documents, job.pictures);
    return 0;
}

int runExport(const qkb::Args& args) {
    if (args.empty()) return usage();
    // rest drops the form word; runChm receives its own copy, from which it removes flags.
    const qkb::Args rest(args.begin() + 1, args.end());
    try {
        if (args[0] == "chm") return runChm(rest);
        if (args[0] == "site") return runSite(rest);
        if (args[0] == "files") return runFiles(rest);
        if (args[0] == "entry") return runEntry(rest);
        if (args[0] == "epub") return runEpub(rest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qkb export: %s\n", e.what());
        return 1;
    }
    // An unknown form word falls through to the usage text.
    return usage();
}

} // namespace

QKB_COMMAND("export",
            "export chm BOOK OUT.chm [--home] [--no-index] [--no-search] | site BOOK DIR | "
            "files BOOK INDEX DIR | entry BOOK INDEX FILE | epub BOOK OUT.epub",
            runExport);
