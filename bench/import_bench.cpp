// Importing a folder of 10,000 small text and HTML files into a new book: entries per second,
// the ratio against `cp -r` of the same tree in the same run, and the memory as the import goes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "import/importer.h"
#include "import/type_list.h"

// The process environment, passed to posix_spawnp so that cp inherits PATH.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Reads the second field of /proc/self/statm, the resident page count, and converts it to KiB:
// 2500 pages of 4096 bytes give 10000 KiB. If the file cannot be read, both values stay 0 and the
// result is 0.
long rssKiB() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Overwrites the file with s in binary mode; write errors are not checked.
void write(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
}

// Starts argv[0], found through PATH, and waits for it. It returns the exit code, or -1 if the
// spawn fails or the child did not exit normally.
int run(const char* const argv[]) {
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    char tmpl[] = "/tmp/qk-import-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root(tmpl);
    const fs::path src = root / "docs";

    // 100 folders; text files and pages with a title and a picture of their folder.
    for (int i = 0; i < files; ++i) {
        // One folder holds 100 files: file 250 goes into part2.
        fs::path folder = src / ("part" + std::to_string(i / 100));
        // The first file of each folder creates the folder and its img subfolder with the small
        // picture that the pages link to.
        if (i % 100 == 0) {
            fs::create_directories(folder / "img");
            write(folder / "img" / "p.gif", "GIF89a-small-picture");
        }
        std::string n = "f" + std::to_string(i);
        // Odd indexes become text files with CRLF line ends; even indexes become pages that refer
        // to img/p.gif by a relative path.
        if (i % 2)
            write(folder / (n + ".txt"), "Line of text " + n + "\r\nsecond line\r\n");
        else
            write(folder / (n + ".htm"), "<html><head><title>Page " + n +
                                             "</title></head><body><p>text</p>"
                                             "<img src=\"img/p.gif\"></body></html>");
    }

    // Baseline: cp -r of the same tree.
    auto t0 = Clock::now();
    const std::string from = src.string(), to = (root / "copy").string();
    const char* cp[] = {"cp", "-r", from.c_str(), to.c_str(), nullptr};
    // The baseline copy runs before the import, so both read the same freshly written tree.
    if (run(cp) != 0) return 1;
    const double cpSecs = seconds(t0);

    qk::catalog::CatalogBook book;
    qk::import::ImportSettings s;
    s.workingFolder = root / "book";
    s.tempWork = root / "tmp";
    s.tempData = root / "tmpdata";
    s.importLog = root / "dldata.txt";
    s.add.creator = "bench";
    qk::import::Importer im(book, s);
    // Memory is sampled only in the progress callback, when the added count is a multiple of 500.
    // rssAt1000 takes the first such sample at 1000 or above, and stays 0 if the import never
    // reaches one.
    long rssStart = rssKiB(), rssAt1000 = 0, rssMax = 0;
    im.setProgress([&](const qk::import::ImportProgress& p) {
        if (p.added % 500 == 0) {
            long r = rssKiB();
            if (p.added >= 1000 && rssAt1000 == 0) rssAt1000 = r;
            if (r > rssMax) rssMax = r;
        }
    });
    t0 = Clock::now();
    auto out = im.importFolder(src, qk::catalog::AddMode::after, nullptr,
                               qk::import::buildTypeList({"CheckBox18", "CheckBox19"}));
    // finish is called before the clock stops, so its work counts toward the import time.
    im.finish();
    const double importSecs = seconds(t0);
    t0 = Clock::now();
    qk::catalog::CatalogLocation where;
    where.workingFolder = s.workingFolder;
    where.backupFolder = root / "bookbak";
    // The catalog save is timed separately and is not part of the import rate.
    qk::Status st = qk::catalog::savemldata(book, where, 0);
    const double saveSecs = seconds(t0);

    rusage ru{};
    // With RUSAGE_SELF the peak covers this process only; the cp child is not included. On Linux
    // ru_maxrss is in KiB.
    getrusage(RUSAGE_SELF, &ru);
    std::printf("import of %d files (%zu entries, %zu failed): %.2f s, %.0f entries/s\n", files,
                out.added, out.failed, importSecs, out.added / importSecs);
    std::printf("cp -r of the same tree: %.3f s; import / cp -r = %.1fx\n", cpSecs,
                importSecs / cpSecs);
    std::printf("catalog save: %.3f s (%s)\n", saveSecs, st.ok() ? "ok" : st.message().c_str());
    std::printf("memory: %ld KiB at start, %ld KiB after 1000 entries, %ld KiB at most during the "
                "import; peak RSS %ld KiB\n",
                rssStart, rssAt1000, rssMax, ru.ru_maxrss);
    std::error_code ec;
    fs::remove_all(root, ec);
    // The exit code is nonzero if any file failed to import or the save failed, even though the
    // times are still printed.
    return out.failed == 0 && st.ok() ? 0 : 1;
}
