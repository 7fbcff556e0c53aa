/*
 * Builds the book program of a published book and, if asked, wraps it in a Debian package. runExe
 * checks the options, stores any chosen icon in the book folder, logs the author in, and lets
 * prepareBookProgram fill a BookProgramInput. The name, version and program image from the command
 * line then override that input. saveexe writes the file while printing progress lines, and the
 * Debian step reuses the program just written with the same name and version.
 */
#include <cstdio>

#include "author_login.h"
#include "book_args.h"
#include "bookexe/book_program_input.h"
#include "bookexe/book_program_job.h"
#include "bookexe/debian_package.h"
#include "shell/gbk.h"
#include "system_keyring.h"

// qkb exe BOOK OUT [--icon FILE] [--icon-image N] [--name NAME] [--version TEXT] [--program FILE]
// [--deb OUT.deb] --user NAME [--account URL] < password: makes the book program of a published
// book (from the desktop program beside qkb unless --program names another), and on request
// its Debian package.
namespace {

namespace fs = std::filesystem;
using namespace qk::bookexe;

int usage() {
    std::fprintf(stderr, "usage: qkb exe BOOK OUT [--icon FILE] [--icon-image N] [--name NAME] "
                         "[--version TEXT] [--program FILE] [--deb OUT.deb] --user NAME [--account "
                         "URL] < password\n");
    return 2;
}

// Maps each build failure to a line for the user; any other value gets the general message. The
// status message is printed after it.
const char* failureText(ExeFailure f) {
    switch (f) {
    case ExeFailure::noBookName:
        return "the book has no name (set it in the book settings or give --name)";
    case ExeFailure::notPublished:
        return "the book is not published yet: publish it first";
    case ExeFailure::notWritable:
        return "the output file cannot be written";
    case ExeFailure::copyFailed:
        return "the program could not be copied";
    case ExeFailure::iconFailed:
        return "the icon could not be written";
    default:
        return "the book program could not be made";
    }
}

int runExe(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "exe", a,
                            {"--user", "--account", "--icon", "--icon-image", "--name", "--version",
                             "--deb", "--program"}))
        return usage();
    std::string user, account, icon, name, version, deb, program;
    int image = 1;
    // A repeated option keeps its last value. --icon-image goes through atoi, so text that is not
    // a number gives 0; without the option, image 1 is used.
    for (const auto& [k, v] : a.options) {
        if (k == "--user") user = v;
        if (k == "--account") account = v;
        if (k == "--icon") icon = v;
        if (k == "--icon-image") image = std::atoi(v.c_str());
        if (k == "--name") name = v;
        if (k == "--deb") deb = v;
        if (k == "--version") version = v;
        if (k == "--program") program = v;
    }
    if (user.empty() || a.rest.size() != 1) return usage();
    const fs::path out = a.rest[0];

    // The chosen icon is stored in the book folder, and the Debian step below reads it back
    // through bookIconFile.
    if (!icon.empty()) {
        int count = 0;
        if (qk::Status s = chooseBookIcon(icon, image, a.folder, &count); !s) {
            std::fprintf(stderr, "qkb exe: %s\n", s.message().c_str());
            return 1;
        }
    }
    qkb::AuthorLogin login;
    if (!login.logIn("exe", user, account)) return 1;
    BookProgramInput in;
    const auto keyring = qkb::systemKeyring();
    if (qk::Status s =
            prepareBookProgram(login.folders, a.folder, login.state.userId, keyring.get(), in);
        !s) {
        std::fprintf(stderr, "qkb exe: %s\n", s.message().c_str());
        return 1;
    }
    // Command-line values override the name and version that prepareBookProgram found. They are
    // converted from UTF-8 to GBK, the form the input holds.
    if (!name.empty()) in.bookName = qk::gbk::fromUtf8(name);
    if (!version.empty()) in.version = qk::gbk::fromUtf8(version);
    // The program image is the desktop program's, found beside qkb unless given.
    in.programFile =
        program.empty() ? login.folders.programFile.parent_path() / "qkbook" : fs::path(program);
    in.output = out;
    // Each progress line arrives as GBK text and is flushed at once, so it shows while the build
    // is still running.
    const BookProgramResult r = saveexe(*login.ftp, login.state, in, [](std::string_view gbkText) {
        std::printf("%s\n", qk::gbk::toUtf8(gbkText).c_str());
        std::fflush(stdout);
    });
    if (!r.status) {
        std::fprintf(stderr, "qkb exe: %s: %s\n", failureText(r.failure),
                     r.status.message().c_str());
        return 1;
    }
    std::printf("book program %s\n", out.string().c_str());
    if (!r.desktopFile.empty()) std::printf("launcher %s\n", r.desktopFile.string().c_str());
    if (!r.pngFile.empty()) std::printf("icon %s\n", r.pngFile.string().c_str());
    if (!deb.empty()) {
        DebianPackageInput d;
        d.program = out;
        d.bookNameGbk = in.bookName;
        d.versionGbk = in.version.empty() ? "1.0.0.0" : in.version;
        qk::fileutil::readFile(bookIconFile(a.folder), d.icon);
        if (qk::Status s = buildDebianPackage(d, deb, login.folders.tempData); !s) {
            std::fprintf(stderr, "qkb exe: %s\n", s.message().c_str());
            return 1;
        }
        std::printf("debian package %s\n", deb.c_str());
    }
    return 0;
}

} // namespace

QKB_COMMAND("exe",
            "exe BOOK OUT [--icon FILE] [--icon-image N] [--name NAME] [--version TEXT] "
            "[--program FILE] [--deb OUT.deb] --user NAME "
            "[--account URL] < password",
            runExe);
