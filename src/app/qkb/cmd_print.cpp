#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "book_args.h"
#include "shell/folders.h"
#include "shell/run_program.h"

// qkb print BOOK INDEX --pdf OUT.pdf: the entry printed into a PDF file by the desktop
// program's own print command (run without a screen), so the file is what a user's "打印到PDF
// 文件" gives, the print right included.
namespace {

namespace fs = std::filesystem;

constexpr auto kTimeout = std::chrono::minutes(3);

// The desktop program: $QKBOOK_PROGRAM, else "qkbook" beside this program.
fs::path desktopProgram() {
    if (const char* own = std::getenv("QKBOOK_PROGRAM"); own && *own) return own;
    return qk::currentProgramFile().parent_path() / "qkbook";
}

int runPrint(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "print", a, {"--pdf"})) return 2;
    std::size_t index = 0;
    std::string pdf;
    for (const auto& [opt, value] : a.options)
        if (opt == "--pdf") pdf = value;
    if (a.rest.size() != 1 || !qkb::parseIndex(a.rest[0], index) || pdf.empty()) {
        std::fprintf(stderr, "usage: qkb print [--keys P,U] BOOK INDEX --pdf OUT.pdf\n");
        return 2;
    }
    if (a.keys) {
        std::fprintf(stderr, "qkb print: the desktop program reads the book's stored keys\n");
        return 2;
    }
    qk::catalog::CatalogBook book;
    if (!qkb::openBook(a, "print", book)) return 1;
    if (index >= book.tree.size()) {
        std::fprintf(stderr, "qkb print: no entry %zu (the book has %zu)\n", index,
                     book.tree.size());
        return 1;
    }
    const fs::path program = desktopProgram();
    if (::access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "qkb print: the desktop program %s is not there\n", program.c_str());
        return 1;
    }
    std::error_code ec;
    const fs::path out = fs::absolute(pdf, ec);
    // Without a screen the program draws off-screen; its page engine cannot sandbox itself
    // when run as root.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    const qk::process::RunResult r = qk::process::run(
        {program.string(), "--local", "--book", fs::absolute(a.folder, ec).string(), "--print",
         std::to_string(index), "--pdf", out.string()},
        kTimeout);
    if (!r.started) {
        std::fprintf(stderr, "qkb print: cannot start %s\n", program.c_str());
        return 1;
    }
    if (r.timedOut || r.exitCode != 0 || !fs::is_regular_file(out, ec)) {
        // The program's own words say why (a refusal, a missing entry).
        std::string why;
        std::size_t start = 0;
        while (start < r.output.size()) {
            std::size_t end = r.output.find('\n', start);
            if (end == std::string::npos) end = r.output.size();
            const std::string line = r.output.substr(start, end - start);
            if (line.rfind("qkbook: ", 0) == 0) why = line.substr(8);
            start = end + 1;
        }
        if (r.timedOut) why = "the desktop program took too long";
        std::fprintf(stderr, "qkb print: %s\n", why.empty() ? "nothing was printed" : why.c_str());
        return r.exitCode == 3 ? 3 : 1;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}

} // namespace

QKB_COMMAND("print", "print BOOK INDEX --pdf OUT.pdf", runPrint);
