// Publishing and opening a published book against the local server stack, with the `curl`
// tool as the baseline for uploads. Run: build/bin/publish_bench [entries] [readerEntries]
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/download/online_book.h"
#include "online/paths_in_force.h"
#include "online/upload/publisher.h"
#include "shell/delphi_time.h"
#include "store/change_flags.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "temp_env.h"

namespace {

namespace fs = std::filesystem;
using namespace qk;
using namespace qk::online;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Pairs a book's working folder with its catalog in memory.
struct Book {
    fs::path folder;
    catalog::CatalogBook book;
};

// `count` entries; with `bytes` > 0 each holds a file of that many bytes of poorly compressible
// content, otherwise the entries have no data files (a large catalog).
void buildBook(Book& b, int count, std::size_t bytes, pack::Keys keys, const fs::path& scratch) {
    // With bytes > 0, each entry gets a new body starting with a PDF header and filled with random
    // bytes up to the size. The body goes into one scratch file that is reused for every entry and
    // saved as that entry's data file. All entries are appended at top level, and the catalog is
    // saved into the folder.
    fs::create_directories(b.folder);
    b.book.keys = keys;
    b.book.catalogTime = dtime::now();
    std::mt19937 rng(42);
    fs::create_directories(scratch);
    for (int i = 0; i < count; ++i) {
        catalog::NewEntryOptions opt;
        opt.creator = "author";
        // entriesBefore is the number of entries already in the tree, so each new record is made
        // knowing its position.
        opt.entriesBefore = b.book.tree.size();
        catalog::EntryRecord rec = catalog::EntryRecord::makeNew(opt);
        if (bytes > 0) {
            std::string body = "%PDF-1.4\n";
            // The generator is seeded once per call, so each entry's body differs from the others
            // while every run stays repeatable.
            while (body.size() < bytes)
                body.push_back(static_cast<char>(rng()));
            fs::path file = scratch / "e.pdf";
            std::ofstream(file, std::ios::binary)
                .write(body.data(), static_cast<std::streamsize>(body.size()));
            rec.setContentKind(13);
            store::CurrentEntry current;
            current.header = store::EntryHeader::fresh(rec);
            store::ChangeFlags flags;
            store::SaveContext ctx;
            // The data file path is derived from the folder and the record, the same way main
            // later finds the files to upload.
            ctx.dataFile = *store::dataFilePath(b.folder, rec);
            ctx.keys = keys;
            store::saveMainFile(rec, current, flags, file, {}, 13, ctx);
        }
        b.book.tree.appendBulk(nullptr, "entry" + std::to_string(i))->record() = rec;
    }
    // Closes the run of bulk appends before the book is marked changed and saved.
    b.book.tree.finishBulk();
    b.book.markChanged();
    catalog::CatalogLocation where;
    where.workingFolder = b.folder;
    catalog::savemldata(b.book, where, 0);
}

PublishBook publishBook(Book& b, const fs::path& tmp) {
    PublishBook pb;
    pb.book = &b.book;
    pb.working = b.folder;
    // The backup path is the folder name with "bak" added: /tmp/x/book becomes /tmp/x/bookbak.
    pb.backup = b.folder.string() + "bak";
    pb.settingsFolder = b.folder;
    pb.tempData = tmp;
    pb.home = tmp / "home";
    pb.params.userid = "author";
    pb.params.bookid = "author";
    return pb;
}

// The baseline: the same files with the curl tool, one process, one FTP connection.
double curlUpload(const qktest::LocalStack& stack, const std::vector<fs::path>& files,
                  const fs::path& tmp) {
    // The files are copied to short names f0, f1, … and joined with commas into the {a,b,…} list
    // that curl expands into one upload per file.
    fs::path plain = tmp / "curl-files";
    fs::create_directories(plain);
    std::string list;
    for (std::size_t i = 0; i < files.size(); ++i) {
        fs::path p = plain / ("f" + std::to_string(i));
        fs::copy_file(files[i], p, fs::copy_options::overwrite_existing);
        list += (i ? "," : "") + p.string();
    }
    // The FTP password goes through a config file, not the command line.
    fs::path config = tmp / "curl.conf";
    {
        std::ofstream c(config);
        c << "user = \"" << stack.cred("ftpuser") << ":" << stack.cred("ftppassword") << "\"\n";
        c << "upload-file = \"{" << list << "}\"\n";
        c << "url = \"ftp://127.0.0.1:" << stack.ftpPort() << "/books/author/curl/\"\n";
        c << "ftp-create-dirs\nsilent\nshow-error\n";
    }
    // After writing, the config holding the credentials is made readable and writable by its owner
    // only.
    fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
    std::string cmd = "curl -K '" + config.string() + "'";
    auto t0 = Clock::now();
    // A nonzero exit is reported, but its time is still returned and used in the ratio.
    int rc = std::system(cmd.c_str());
    auto t1 = Clock::now();
    if (rc != 0) std::fprintf(stderr, "curl failed (%d)\n", rc);
    return seconds(t0, t1);
}

} // namespace

int main(int argc, char** argv) {
    // atoi yields 0 for text that is not a number; the defaults are 1000 published entries and
    // 10000 reader entries.
    const int entries = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int readerEntries = argc > 2 ? std::atoi(argv[2]) : 10000;
    qktest::TempDir dir;
    qktest::LocalStack stack;
    if (!stack.running()) {
        std::fprintf(stderr, "local stack: %s\n", stack.startError().c_str());
        return 1;
    }
    // The same keys build the books and go into the server state, so the publisher and the reader
    // work with matching keys.
    const pack::Keys keys{9, 77};
    ServerState state;
    state.paths = webpathcl(stack.webHost(), "books/author/", "books/author/");
    state.userId = "author";
    state.bookId = "author";
    state.keys = keys;
    // One FTP connection, set up with the local stack's port and credentials, is shared by all
    // three publishes.
    auto ftp = makeCurlFtpConnection();
    FtpSettings s;
    s.host = "127.0.0.1";
    s.port = stack.ftpPort();
    s.user = stack.cred("ftpuser");
    s.password = stack.cred("ftppassword");
    ftp->setSettings(s);

    // 1. Publishing N entries of 10 KB against curl over one connection.
    Book book;
    book.folder = dir.path() / "book";
    // Each entry holds 10 KiB (10240 bytes) of poorly compressible content.
    buildBook(book, entries, 10 * 1024, keys, dir.path() / "scratch");
    std::vector<fs::path> files;
    // The upload list follows the tree order and uses the same data file paths that buildBook
    // saved to.
    for (auto* n : book.book.tree.order())
        files.push_back(*store::dataFilePath(book.folder, n->record()));
    double curlTime = curlUpload(stack, files, dir.path());
    // Only when QK_BENCH_RAW is set, each file is also stored with a separate call under a raw<i>
    // name, which times the transport without the publisher.
    if (std::getenv("QK_BENCH_RAW")) {
        // The transport alone: the same files with one store each over the working connection.
        ftp->connect(5000);
        auto r0 = Clock::now();
        for (std::size_t i = 0; i < files.size(); ++i)
            ftp->store(files[i], "books/author/curl/raw" + std::to_string(i));
        std::printf("transport alone: %.2f s\n", seconds(r0, Clock::now()));
    }

    PublishBook pb = publishBook(book, dir.path() / "tmp");
    UploadPanel panel;
    // notUploaded is set before each publish so that upalldata treats the book as waiting to be
    // uploaded.
    book.book.notUploaded = true;
    auto t0 = Clock::now();
    // The Publisher is built inside the timed span, so its setup counts toward the publish time.
    Publisher pub(*ftp, state, pb, panel);
    PublishReport r = pub.upalldata();
    auto t1 = Clock::now();
    double publishTime = seconds(t0, t1);
    std::printf("publish %d entries of 10 KB: %.2f s (%zu files); curl tool, one connection: "
                "%.2f s; ratio %.2f%s\n",
                entries, publishTime, pub.filesStored(), curlTime, publishTime / curlTime,
                r.status ? "" : (" FAILED: " + r.status.message()).c_str());

    // 2. A second publish with nothing changed.
    book.book.notUploaded = true;
    // A fresh Publisher on the same book and state; the count and names it prints show what was
    // sent when nothing had changed.
    Publisher again(*ftp, state, pb, panel);
    auto t2 = Clock::now();
    again.upalldata();
    auto t3 = Clock::now();
    std::printf("second publish, nothing changed: %zu files sent (", again.filesStored());
    for (std::size_t i = 0; i < again.storedNames().size(); ++i)
        std::printf("%s%s", i ? ", " : "", again.storedNames()[i].c_str());
    std::printf(") in %.3f s\n", seconds(t2, t3));

    // 3. Opening a published book of M entries as a reader until the catalog is loaded.
    Book big;
    big.folder = dir.path() / "big";
    // With 0 bytes the entries have no data files, so only the large catalog is published.
    buildBook(big, readerEntries, 0, keys, dir.path() / "scratch");
    PublishBook pbBig = publishBook(big, dir.path() / "tmp");
    big.book.notUploaded = true;
    Publisher bigPub(*ftp, state, pbBig, panel);
    PublishReport br = bigPub.upalldata();
    if (!br.status) std::fprintf(stderr, "big publish: %s\n", br.status.message().c_str());
    std::string out;
    // Creates a reader account on the stack; the password goes through standard input instead of
    // the argument list.
    stack.accountTool({"reader", "add", "--book", stack.book().string(), "--user", "benchreader",
                       "--password-stdin", "--read", "5"},
                      "secret123\n", &out);
    ReaderOptions opt;
    fs::path rd = dir.path() / "reader";
    opt.folders.home = rd / "home";
    opt.folders.appData = rd / "config";
    opt.folders.settings = rd / "config" / "QKwebset";
    opt.folders.temp = rd / "tmp";
    opt.folders.tempWork = rd / "tmp" / "webqktmp1o";
    opt.folders.tempData = rd / "tmp" / "webtmpdatao";
    auto http = makeCurlHttpClient();
    ReaderUi ui;
    // The timed span covers building the reader, fetching the book's address, logging in and
    // loading the catalog. Each step runs only if the step before it succeeded.
    auto t4 = Clock::now();
    OnlineBook reader(*http, ui, opt);
    Status st = reader.getbookwebcs(stack.bookAddress());
    if (st) st = reader.login("benchreader", "secret123");
    if (st) st = reader.downtree();
    auto t5 = Clock::now();
    std::printf("open a published %d-entry book as reader until the catalog is loaded: %.3f s "
                "(%zu entries%s)\n",
                readerEntries, seconds(t4, t5), reader.book().tree.size(),
                st ? "" : (", FAILED: " + st.message()).c_str());
    // Logs out and removes the reader's temporary content after the time has been printed.
    reader.logout();
    reader.removeTempContent();
    return 0;
}
