// Search speed against baselines measured in the same run:
// - full text over 10,000 rich-text and page entries (about 50 MB of text): the first search
//   (unpacking included) and the second (texts cached) against `rg -F -c` over the same texts
//   extracted to files;
// - name search with initials over 50,000 entries, against one plain scan of all names;
// - cConvert over 1 MB of GBK text, against copying it.
// Prints figures only. Usage: search_bench [ENTRIES] (default 10000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/content_kinds.h"
#include "search/catalog_search.h"
#include "search/full_text.h"
#include "search/pinyin.h"
#include "search/search_index.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/run_program.h"
#include "store/data_file.h"
#include "store/entry_save.h"

namespace {

namespace fs = std::filesystem;
namespace s = qk::search;
using Clock = std::chrono::steady_clock;

// Wall-clock seconds on the steady clock, which never runs backwards, so the best-of-N minimums
// below stay comparable.
double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Random GB2312 level-1 text with some ASCII, in lines.
std::string randomText(std::mt19937& rng, std::size_t bytes) {
    // kind draws 0 to 9, so about one step in ten appends the ASCII phrase and the rest append one
    // two-byte character.
    std::uniform_int_distribution<int> lead(0xB0, 0xD7), trail(0xA1, 0xFE), kind(0, 9);
    std::string out;
    while (out.size() < bytes) {
        if (kind(rng) == 0) {
            out += " text 2008 ";
        } else {
            out += static_cast<char>(lead(rng));
            out += static_cast<char>(trail(rng));
        }
        // Steps add 2 or 11 bytes, so a break is added only when the size lands on a multiple of
        // 80 or one past it; some multiples are stepped over and lines vary in length.
        if (out.size() % 80 < 2) out += "\r\n";
    }
    return out;
}

// Every byte of 0x80 or above becomes a \'hh escape, e.g. 0xB0 gives \'b0; LF becomes \par and CR
// is dropped, so each CRLF pair yields one paragraph mark.
std::string rtfOf(const std::string& gbk) {
    static const char* hex = "0123456789abcdef";
    std::string out = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0 ";
    for (unsigned char c : gbk) {
        if (c >= 0x80) {
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == '\n') {
            out += "\\par ";
        } else if (c != '\r') {
            out += static_cast<char>(c);
        }
    }
    return out + "}";
}

// Each entry gets about 5000 bytes of text, and the needle is appended where i % 97 == 0; with the
// default 10000 entries that is 104 entries (0, 97, ..., 9991).
void fullText(std::size_t entries, const fs::path& root) {
    std::mt19937 rng(7);
    qk::catalog::CatalogBook book;
    const fs::path working = root / "book";
    const fs::path texts = root / "texts";
    fs::create_directories(texts);
    const std::string needle = qk::gbk::fromUtf8("长江大桥");
    std::size_t textBytes = 0;
    std::printf("building a book of %zu entries...\n", entries);
    for (std::size_t i = 0; i < entries; ++i) {
        std::string text = randomText(rng, 5000);
        if (i % 97 == 0) text += needle; // a few hits
        textBytes += text.size();
        auto* node =
            book.tree.insert(nullptr, qk::catalog::Attach::Add, "entry" + std::to_string(i),
                             qk::catalog::EntryRecord::makeNew({}));
        // Odd indices become pages and even ones rich text; the scratch file for each kind is
        // overwritten for every entry once it has been saved into that entry's data file.
        const bool page = i % 2;
        const fs::path file = root / (page ? "p.htm" : "r.rtf");
        qk::fileutil::writeFileAtomic(file, page ? "<html><body><p>" + text + "</p></body></html>"
                                                 : rtfOf(text));
        qk::store::SaveContext ctx{*qk::store::dataFilePath(working, node->record()), book.keys,
                                   45000.5};
        qk::store::saveFirstContent(node->record(), file, {},
                                    page ? qk::catalog::kind::Html : qk::catalog::kind::RichText,
                                    ctx);
        // Extracted as a user would have them: UTF-8 files.
        qk::fileutil::writeFileAtomic(texts / (std::to_string(i) + ".txt"), qk::gbk::toUtf8(text));
    }
    s::buildSearchTexts(book, working, {});
    std::printf("text: %.1f MB in %zu entries\n", textBytes / 1e6, entries);

    // Baseline: ripgrep over the extracted texts (best of three, warm cache).
    double rg = 1e9;
    // rg also exits non-zero when it finds nothing, so a missing needle drops the baseline as
    // well; 0 then marks "no baseline" for the ratio check below.
    for (int i = 0; i < 3; ++i) {
        auto t0 = Clock::now();
        // The files are UTF-8, and so is the query given to rg.
        auto r = qk::process::run({"rg", "-F", "-c", "长江大桥", texts.string()},
                                  std::chrono::seconds(120));
        rg = std::min(rg, since(t0));
        if (!r.started || r.exitCode != 0) {
            std::printf("rg did not run (exit %d): no baseline\n", r.exitCode);
            rg = 0;
            break;
        }
    }

    s::LocalEntryFiles files(working);
    s::TextCache cache;
    s::FullTextSource source(files, book.keys, &cache);
    // The matcher keeps a pointer to source, which fills cache, so the first listSearch pays for
    // unpacking and the timed runs further down reuse the cached texts.
    const s::EntryMatcher match(s::SearchMode::FullText, s::prepareQuery(needle), false, &source);
    const s::ScanRange range{0, book.tree.size() - 1};
    auto t0 = Clock::now();
    // std::clock counts processor time only, so set against the wall time of the same search it
    // shows how much of that search was spent waiting.
    const std::clock_t c0 = std::clock();
    const auto first = s::listSearch(book.tree, range, match);
    const double firstTime = since(t0);
    std::printf("first search: %.1f ms of processor time\n",
                1e3 * double(std::clock() - c0) / CLOCKS_PER_SEC);
    {
        // Once more without the cache: the files are in the page cache now.
        s::TextCache fresh;
        // A fresh cache makes every text unpack again while the files sit in the system cache; its
        // result is not kept.
        s::FullTextSource again(files, book.keys, &fresh);
        const s::EntryMatcher m2(s::SearchMode::FullText, s::prepareQuery(needle), false, &again);
        auto t1 = Clock::now();
        (void)s::listSearch(book.tree, range, m2);
        std::printf("first search again (files cached by the system): %.1f ms\n", since(t1) * 1e3);
    }
    double second = 1e9;
    std::size_t hits = 0;
    // Three runs against the filled cache; the hit count reported is that of the last run.
    for (int i = 0; i < 3; ++i) {
        t0 = Clock::now();
        hits = s::listSearch(book.tree, range, match).hits.size();
        second = std::min(second, since(t0));
    }
    std::printf("full text: %zu hits; rg %.1f ms; first search %.1f ms; second %.1f ms\n", hits,
                rg * 1e3, firstTime * 1e3, second * 1e3);
    // The ratios are printed only when rg gave a baseline.
    if (rg > 0)
        std::printf("ratio first/rg: %.2f (goal <= 3)   ratio second/rg: %.2f (goal <= 1)\n",
                    firstTime / rg, second / rg);
    (void)first;
}

void names() {
    std::mt19937 rng(11);
    qk::catalog::CatalogTree tree;
    std::string all;
    for (int i = 0; i < 50000; ++i) {
        std::string name = randomText(rng, 12);
        // Only entry 45000 gets these words, so it is the one entry planted to match the initials
        // query.
        if (i == 45000) name += qk::gbk::fromUtf8("目录搜索");
        all += name;
        tree.insert(nullptr, qk::catalog::Attach::Add, name, qk::catalog::EntryRecord::makeNew({}));
    }
    (void)tree.order();
    // Running the order step before the timed loop keeps whatever it computes out of the measured
    // time.
    const s::EntryMatcher match(s::SearchMode::Name, "MLSS", true);
    double best = 1e9;
    std::size_t hits = 0;
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        hits = s::listSearch(tree, {0, tree.size() - 1}, match).hits.size();
        best = std::min(best, since(t0));
    }
    double scan = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        // The random names hold no ASCII "MLSS", so memmem scans every byte; the volatile pointer
        // keeps the call from being dropped.
        const void* volatile p = ::memmem(all.data(), all.size(), "MLSS", 4);
        (void)p;
        scan = std::min(scan, since(t0));
    }
    std::printf("names: 50000 entries, %zu hits with initials in %.2f ms (goal < 30 ms); "
                "ratio to one plain scan of all names: %.1f\n",
                hits, best * 1e3, best / scan);
}

void convert() {
    std::mt19937 rng(5);
    // 1 << 20 is 1,048,576 bytes; converting it in 5 ms would print about 210 MB/s.
    const std::string text = randomText(rng, 1 << 20);
    std::string out;
    (void)s::cConvert("\xB0\xA1"); // the table is built once, before timing
    double best = 1e9;
    for (int i = 0; i < 10; ++i) {
        auto t0 = Clock::now();
        out = s::cConvert(text);
        best = std::min(best, since(t0));
    }
    double copy = 1e9;
    for (int i = 0; i < 10; ++i) {
        auto t0 = Clock::now();
        std::string c = text;
        // Reading one byte through a volatile forces the copy to be made.
        volatile char keep = c[c.size() / 2];
        (void)keep;
        copy = std::min(copy, since(t0));
    }
    std::printf("cConvert: %.0f MB/s (goal >= 100); ratio to a copy of the text: %.1f\n",
                text.size() / best / 1e6, best / copy);
}

} // namespace

int main(int argc, char** argv) {
    // strtoul gives 0 for text that does not start with digits.
    const std::size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const fs::path root =
        fs::temp_directory_path() / ("search_bench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    // convert and names run first and need no files; only fullText uses the scratch folder.
    convert();
    names();
    fullText(entries, root);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
