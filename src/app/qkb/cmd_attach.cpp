/*
 * Implements four subcommands on one entry's attachments: attach files, list them, detach one, and
 * copy one out to a file. Each handler parses the book arguments, opens the book and finds the
 * entry by index before it touches attachments. Attachment numbers on the command line start at 1,
 * as runList prints them. attachmentAt turns them into the zero-based positions the store calls
 * take. Only attach and detach change the catalog, so only they save it. Usage errors exit with 2
 * and other failures with 1.
 */
#include <cstdio>

#include "book_args.h"
#include "shell/gbk.h"
#include "store/attachments/entry_attachments.h"

// The attachment commands: attach, attachments, detach and attachment (save one to a file).
namespace {

namespace cat = qk::catalog;
namespace st = qk::store;

// Turns a 1-based attachment number into a zero-based position. It prints an error when the text
// does not parse, when it is 0, or when it is past count. For example, text "3" with count 5
// leaves n at 2; with count 0 every number is refused.
bool attachmentAt(const std::string& text, const char* cmd, std::size_t count, std::size_t& n) {
    if (!qkb::parseIndex(text, n) || n == 0 || n > count) {
        std::fprintf(stderr, "qkb %s: no attachment %s (the entry has %zu)\n", cmd, text.c_str(),
                     count);
        return false;
    }
    --n;
    return true;
}

int runAttach(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "attach", a)) return 2;
    // rest[0] is the entry index and everything after it is a file, so at least one file is
    // needed.
    if (a.rest.size() < 2) {
        std::fprintf(stderr, "usage: qkb attach [--keys P,U] BOOK INDEX FILE...\n");
        return 2;
    }
    std::vector<qkb::fs::path> files;
    // Every path is checked before the book is opened, so one bad path stops the command before
    // anything is attached.
    for (std::size_t i = 1; i < a.rest.size(); ++i) {
        std::error_code ec;
        if (!qkb::fs::is_regular_file(a.rest[i], ec)) {
            std::fprintf(stderr, "qkb attach: %s is not a file\n", a.rest[i].c_str());
            return 1;
        }
        files.emplace_back(a.rest[i]);
    }
    cat::CatalogBook book;
    cat::CatalogNode* node = nullptr;
    if (!qkb::openBook(a, "attach", book) || !qkb::entryAt(book, a.rest[0], "attach", node))
        return 1;
    qk::Status s = st::attachFiles(book, *node, a.folder, files);
    // What was appended before a failure stays, so the catalog is saved either way.
    qk::Status saved = cat::savemldata(book, qkb::bookLocation(a.folder), 0);
    // When both the attach and the save fail, the attach failure is the one reported.
    if (!s || !saved) {
        std::fprintf(stderr, "qkb attach: %s\n", (!s ? s : saved).message().c_str());
        return 1;
    }
    return 0;
}

int runList(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "attachments", a)) return 2;
    if (a.rest.size() != 1) {
        std::fprintf(stderr, "usage: qkb attachments [--keys P,U] BOOK INDEX\n");
        return 2;
    }
    cat::CatalogBook book;
    cat::CatalogNode* node = nullptr;
    if (!qkb::openBook(a, "attachments", book) ||
        !qkb::entryAt(book, a.rest[0], "attachments", node))
        return 1;
    std::vector<st::AttachmentRecord> list;
    if (qk::Status s = st::listAttachments(a.folder, node->record(), list); !s) {
        std::fprintf(stderr, "qkb attachments: %s\n", s.message().c_str());
        return 1;
    }
    // Prints number, name and size in KB on each line, separated by tabs. Numbers start at 1 to
    // match what detach and attachment accept.
    for (std::size_t i = 0; i < list.size(); ++i)
        std::printf("%zu\t%s\t%d\n", i + 1, qk::gbk::toUtf8(list[i].name).c_str(), list[i].sizeKb);
    return 0;
}

int runDetach(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "detach", a)) return 2;
    if (a.rest.size() != 2) {
        std::fprintf(stderr, "usage: qkb detach [--keys P,U] BOOK INDEX NUMBER\n");
        return 2;
    }
    cat::CatalogBook book;
    cat::CatalogNode* node = nullptr;
    if (!qkb::openBook(a, "detach", book) || !qkb::entryAt(book, a.rest[0], "detach", node))
        return 1;
    std::vector<st::AttachmentRecord> list;
    std::size_t n = 0;
    // The list is read first only to learn how many attachments there are, so the number can be
    // checked before detaching.
    if (qk::Status s = st::listAttachments(a.folder, node->record(), list); !s) {
        std::fprintf(stderr, "qkb detach: %s\n", s.message().c_str());
        return 1;
    }
    if (!attachmentAt(a.rest[1], "detach", list.size(), n)) return 1;
    qk::Status s = st::detachFile(book, *node, a.folder, n);
    // The catalog is saved only after a successful detach; a failed detach skips the save.
    if (s) s = cat::savemldata(book, qkb::bookLocation(a.folder), 0);
    if (!s) {
        std::fprintf(stderr, "qkb detach: %s\n", s.message().c_str());
        return 1;
    }
    return 0;
}

int runSave(const qkb::Args& args) {
    qkb::BookArgs a;
    if (!qkb::parseBookArgs(args, "attachment", a)) return 2;
    if (a.rest.size() != 3) {
        std::fprintf(stderr, "usage: qkb attachment [--keys P,U] BOOK INDEX NUMBER OUT\n");
        return 2;
    }
    cat::CatalogBook book;
    cat::CatalogNode* node = nullptr;
    if (!qkb::openBook(a, "attachment", book) || !qkb::entryAt(book, a.rest[0], "attachment", node))
        return 1;
    std::string why;
    // Reads the entry's attachment file directly; on failure why holds the reason. Nothing
    // changes, so the catalog is not saved.
    auto path = st::entryAttachmentPath(a.folder, node->record(), &why);
    if (!path) {
        std::fprintf(stderr, "qkb attachment: %s\n", why.c_str());
        return 1;
    }
    st::AttachmentFile file(*path);
    std::size_t n = 0;
    if (qk::Status s = file.load(); !s) {
        std::fprintf(stderr, "qkb attachment: %s\n", s.message().c_str());
        return 1;
    }
    if (!attachmentAt(a.rest[1], "attachment", file.count(), n)) return 1;
    if (qk::Status s = file.extract(n, a.rest[2]); !s) {
        std::fprintf(stderr, "qkb attachment: %s\n", s.message().c_str());
        return 1;
    }
    return 0;
}

QKB_COMMAND("attach", "attach [--keys P,U] BOOK INDEX FILE...", runAttach);
QKB_COMMAND("attachments", "attachments [--keys P,U] BOOK INDEX", runList);
QKB_COMMAND("detach", "detach [--keys P,U] BOOK INDEX NUMBER", runDetach);
QKB_COMMAND("attachment", "attachment [--keys P,U] BOOK INDEX NUMBER OUT", runSave);

} // namespace
