// Exports of a 1,000-entry book: the web site against `cp -r` of the same pages already
// extracted to a folder, and the help file's time outside chmcmd against the time chmcmd
// takes, both measured in the same run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "catalog/book_folder.h"
#include "catalog/catalog_book.h"
#include "export/chm/chm_compile.h"
#include "export/entry_page.h"
#include "export/export_book.h"
#include "export/site/site_export.h"
#include "import/entry_content.h"
#include "shell/folders.h"
#include "shell/gbk.h"

// The process environment, passed to posix_spawnp so that cp inherits PATH and the other
// variables.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Starts argv[0], found through PATH, and waits for it. It returns the exit code, or -1 if the
// spawn fails or the child did not exit normally. argv must end with a null pointer.
int run(const char* const argv[]) {
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds twelve paragraphs of Chinese text in UTF-8, wraps them in a page whose meta tag declares
// gb2312, and converts the whole page to GBK.
std::string page(int i) {
    std::string body;
    for (int p = 0; p < 12; ++p)
        body += "<p>第" + std::to_string(i) + "篇 第" + std::to_string(p) +
                "段：这是一段用来测量导出速度的正文，内容平常。</p>\r\n";
    return qk::gbk::fromUtf8("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                             "charset=gb2312\"><title>页" +
                             std::to_string(i) + "</title></head><body>" + body +
                             "<a href=\"http://ml-下一页\">下一页</a></body></html>");
}

} // namespace

int main(int argc, char** argv) {
    // atoi yields 0 for text that is not a number, which gives a book with no entries.
    const int entries = argc > 1 ? std::atoi(argv[1]) : 1000;
    char tmpl[] = "/tmp/qk-export-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the created folder's name.
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root(tmpl);
    const fs::path bookDir = root / "book";
    fs::create_directories(bookDir);

    // 100 chapters of 9 sections each (pages), as an author's book looks.
    qk::catalog::CatalogBook book;
    qk::import::ContentPlaces places;
    places.working = bookDir;
    places.localisePages = false;
    qk::catalog::CatalogNode* chapter = nullptr;
    // Entries whose index is a multiple of 10 are added at top level and become the current
    // chapter. The nine entries after each one are its children: i=0 is a chapter, i=1..9 are its
    // children, and i=10 starts the next chapter.
    for (int i = 0; i < entries; ++i) {
        const fs::path src = root / "in" / ("p" + std::to_string(i) + ".htm");
        fs::create_directories(src.parent_path());
        // The page source must be on disk before storeFileAsContent reads it.
        std::ofstream(src, std::ios::binary) << page(i);
        auto* node = book.tree.insert(
            i % 10 == 0 ? nullptr : chapter, qk::catalog::Attach::AddChild,
            qk::gbk::fromUtf8("条目" + std::to_string(i)), qk::catalog::EntryRecord::makeNew({}));
        if (i % 10 == 0) chapter = node;
        // A store failure ends the run with the failing index, so no time is printed for a partial
        // book.
        if (!qk::import::storeFileAsContent(book, node, src, places).ok()) {
            std::fprintf(stderr, "cannot store entry %d\n", i);
            return 1;
        }
    }
    book.markChanged();
    // The book is saved to its folder before localExportBook builds the export view from that
    // folder and the book in memory.
    if (!qk::catalog::BookFolder::save(book, qk::catalog::BookFolder(bookDir).location())) return 1;
    const qk::exports::ExportBook exportBook = qk::exports::localExportBook(bookDir, book);

    // The baseline: the same pages unpacked into a folder, copied with cp -r.
    const fs::path extracted = root / "extracted";
    auto t0 = Clock::now();
    // Unpacking each entry's page to a file named after its index builds the folder that cp
    // copies; the time spent also shows how much of the site export unpacking alone would cost.
    for (std::size_t i = 0; i < book.tree.size(); ++i)
        qk::exports::exportEntryPage(exportBook, i, extracted, std::to_string(i));
    const double unpack = seconds(t0);
    const std::string from = extracted.string(), to = (root / "copy").string();
    const char* cp[] = {"cp", "-r", from.c_str(), to.c_str(), nullptr};
    t0 = Clock::now();
    if (run(cp) != 0) return 1;
    const double copy = seconds(t0);

    // The site kit is looked up in the data folder of the running program.
    const fs::path kit = qk::dataFolder(qk::currentProgramFile()) / qk::exports::kSiteKitFolder;
    t0 = Clock::now();
    const auto site = qk::exports::exportSite(exportBook, root / "site", kit);
    const double siteTime = seconds(t0);
    if (!site.status) {
        std::fprintf(stderr, "site: %s\n", site.status.message().c_str());
        return 1;
    }
    // Both ratios divide by the cp time: a site export of 1.2 s against a copy of 0.6 s prints
    // 2.00.
    std::printf("site export of %d entries: %.3f s, cp -r of the pages: %.3f s, ratio %.2f "
                "(target <= 2); unpacking the pages alone: ratio %.2f\n",
                entries, siteTime, copy, siteTime / copy, unpack / copy);

    const fs::path compiler = qk::exports::chmCompiler();
    // An empty compiler path means chmcmd was not found, and the help-file measurement is skipped.
    if (compiler.empty()) {
        std::printf("help file: chmcmd is not installed\n");
    } else {
        t0 = Clock::now();
        const auto chm =
            qk::exports::exportChm(exportBook, {}, root / "out" / "book.chm", compiler);
        const double total = seconds(t0);
        if (!chm.status) {
            std::fprintf(stderr, "chm: %s\n", chm.status.message().c_str());
            return 1;
        }
        // The time outside the compiler is the total minus the time that exportChm reports for
        // chmcmd: a total of 3.0 s with 2.4 s in chmcmd gives 0.6 s and a ratio of 0.25.
        const double outside = total - chm.compileSeconds;
        std::printf("help file of %d entries: %.3f s in chmcmd, %.3f s outside it, ratio %.2f "
                    "(target <= 0.5)\n",
                    entries, chm.compileSeconds, outside, outside / chm.compileSeconds);
    }
    std::error_code ec;
    // The error_code overload reports a failed cleanup in ec instead of throwing, so the run still
    // exits with 0.
    fs::remove_all(root, ec);
    return 0;
}
