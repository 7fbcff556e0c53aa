/*
 * Runs the fetch command. It parses the arguments, takes the password from the first line of stdin
 * and enters reader form. It then drives one OnlineBook through getbookwebcs, login, downwebmb and
 * downtree before it reads any entry. PrintedUi prints notices to stderr and agrees to every
 * points prompt, and askBeforeCharging is switched off, so no read waits for the user. Each
 * failure after the book is made goes through the fail lambda, which logs out and removes the
 * temporary content, as the successful end does too. With --all and --out, each entry read is
 * copied into OUT/INDEX.
 */
#include <cstdio>
#include <iostream>

#include "command.h"
#include "online/curl_transport.h"
#include "online/download/online_book.h"
#include "shell/file_util.h"
#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"

// qkb fetch URL --user NAME [--all] [--out DIR] < password: opens a published book as a reader,
// downloads its catalog, and with --all every entry the reader may read; prints the points
// charged.
namespace {

namespace fs = std::filesystem;
using namespace qk::online;

// Prints the synopsis to stderr and returns 2, the exit code for bad arguments.
int usage() {
    std::fprintf(stderr, "usage: qkb fetch URL --user NAME [--all] [--out DIR] < password\n");
    return 2;
}

class PrintedUi : public ReaderUi {
public:
    void notice(std::string_view text) override {
        // The %.*s format prints exactly text.size() bytes, because a string_view need not end in
        // a null.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    // Points are spent without asking: --all is the reader's consent.
    bool askPoints(std::string_view) override { return true; }
};

int runFetch(const qkb::Args& args) {
    std::string address, user;
    fs::path out;
    bool all = false;
    // Options may come in any order around the one non-option argument, which is the address.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        if (s == "--all") {
            all = true;
        } else if (s == "--user" && i + 1 < args.size()) {
            user = args[++i];
        } else if (s == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (s.rfind("--", 0) == 0 || !address.empty()) {
            return usage();
        } else {
            address = s;
        }
    }
    if (address.empty() || user.empty()) return usage();
    std::string password;
    // Only the first stdin line is the password. With no input it stays empty, and a trailing CR
    // from a Windows line end is dropped.
    if (!std::getline(std::cin, password)) password.clear();
    if (!password.empty() && password.back() == '\r') password.pop_back();

    ReaderOptions opt;
    qk::blini(qk::currentProgramFile(), opt.folders);
    // Reader form must be set up before any network work, and on failure its status message is
    // shown.
    if (qk::Status st = qk::enterReaderForm(opt.folders); !st) {
        std::fprintf(stderr, "qkb fetch: %s\n", st.message().c_str());
        return 1;
    }
    opt.askBeforeCharging = false;
    auto http = makeCurlHttpClient();
    PrintedUi ui;
    OnlineBook book(*http, ui, opt);
    // Shared failure path: it prints the message, logs out and removes the temporary content, so
    // the early returns end the same way the normal end does.
    auto fail = [&](const qk::Status& st) {
        std::fprintf(stderr, "qkb fetch: %s\n", st.message().c_str());
        book.logout();
        book.removeTempContent();
        return 1;
    };
    if (qk::Status st = book.getbookwebcs(address); !st) return fail(st);
    // Name and password arrive as UTF-8 on the command line and are sent in GBK.
    if (qk::Status st = book.login(qk::gbk::fromUtf8(user), qk::gbk::fromUtf8(password)); !st)
        return fail(st);
    book.downwebmb();
    if (qk::Status st = book.downtree(); !st) return fail(st);
    const std::size_t n = book.book().tree.size();
    // The entry count and the points balance are printed before anything is read or charged.
    std::printf("entries=%zu points=%lld\n", n, book.points());

    long long charged = 0;
    std::size_t read = 0, refused = 0;
    if (all) {
        for (std::size_t i = 0; i < n; ++i) {
            EntryRead r = book.readEntry(i, 10);
            // Charges are added even for refused entries, so the total counts every charge the
            // book reports.
            charged += r.charged;
            const std::string name = qk::gbk::toUtf8(book.book().tree.nodeAt(i)->name());
            // An entry counts as refused when the read fails or yields no file. The reason is the
            // status message, or "no content" when the status was fine.
            if (!r.status || r.content.empty()) {
                ++refused;
                std::printf("%zu\t%s\trefused: %s\n", i, name.c_str(),
                            r.status ? "no content" : r.status.message().c_str());
                continue;
            }
            ++read;
            std::printf("%zu\t%s\t%s\tcharged=%lld\n", i, name.c_str(),
                        r.content.filename().c_str(), r.charged);
            if (!out.empty()) {
                // Each entry gets a folder named by its index, such as OUT/3, so entries whose
                // files share a name don't overwrite each other.
                fs::path dir = out / std::to_string(i);
                std::error_code ec;
                fs::create_directories(dir, ec);
                fs::copy_file(r.content, dir / r.content.filename(),
                              fs::copy_options::overwrite_existing, ec);
                // A page's pictures come with it.
                fs::path files = r.content;
                // For a page named page.htm, the picture folder looked for is page.files beside
                // it.
                files.replace_extension(".files");
                // A separate error code keeps a missing picture folder from counting as a failed
                // copy.
                std::error_code none;
                if (!ec && fs::is_directory(files, none))
                    fs::copy(files, dir / files.filename(),
                             fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                             ec);
                // A failed folder or file copy stops the whole run through fail. Entries already
                // copied stay in OUT.
                if (ec) return fail(qk::Status::error("cannot write " + dir.string()));
            }
        }
    }
    std::printf("read=%zu refused=%zu charged=%lld points=%lld\n", read, refused, charged,
                book.points());
    book.logout();
    book.removeTempContent();
    return 0;
}

} // namespace

QKB_COMMAND("fetch", "fetch URL --user NAME [--all] [--out DIR] < password", runFetch);
