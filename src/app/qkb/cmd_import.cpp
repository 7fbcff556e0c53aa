/*
 * Runs the import command. --no-links is taken out first, the rest goes through parseBookArgs, and
 * the placement and type options are read from its options. Paths are sorted into files and
 * folders before the book is opened, so a bad path fails without loading it. Items start after the
 * last top-level entry or at the given one, and after each step the anchor moves to the last entry
 * added. ScratchFolders clears this run's work folder and any shared temp folders it created, and
 * the book is saved once at the end.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "book_args.h"
#include "import/importer.h"
#include "import/type_list.h"
#include "shell/folders.h"
#include "shell/gbk.h"

// qkb import BOOK [--under N | --after N | --before N] [--types LIST] [--no-links] PATH...
// imports files and folders as the batch import panel does: files as one sorted queue, then each
// folder as a subtree; every further item follows the one added before it.
namespace {

namespace cat = qk::catalog;
namespace imp = qk::import;
namespace fs = std::filesystem;

constexpr const char* kUsage =
    "import [--keys P,U] BOOK [--under N | --after N | --before N] [--types LIST] [--no-links] "
    "PATH...";

// Prints the synopsis and the meaning of LIST and --no-links, then returns 2.
int usage() {
    std::fprintf(stderr, "usage: qkb %s\n", kUsage);
    std::fprintf(stderr, "  LIST: extensions (htm,txt,jpg) or check-box names (CheckBox18); "
                         "default: every type of the folder import\n"
                         "  --no-links: store web pages as they are (不对网页文件进行链接处理)\n");
    return 2;
}

// The scratch folders of one run: its own folder goes whole at the end, and of the shared
// ones (the private temp folder, the work and data folders in it) those this run created go
// when they are empty, so a run leaves nothing behind. Folders a running desktop program
// made are left alone.
class ScratchFolders {
public:
    // Records whether the work, data and private temp folders exist before anything is made, so
    // the destructor can tell which ones this run created.
    explicit ScratchFolders(const fs::path& temp)
        : shared_{qk::tempWorkFolder(temp, false), qk::tempDataFolder(temp, false), temp} {
        std::error_code ec;
        for (const fs::path& p : shared_)
            existed_.push_back(fs::exists(p, ec));
    }
    // The own folder goes first so the shared work folder may then be empty. fs::remove with an
    // error code leaves a non-empty folder in place and reports nothing, which is what keeps other
    // runs' folders.
    ~ScratchFolders() {
        std::error_code ec;
        if (!own_.empty()) fs::remove_all(own_, ec);
        for (std::size_t i = 0; i < shared_.size(); ++i)
            if (!existed_[i]) fs::remove(shared_[i], ec); // only when empty
    }
    ScratchFolders(const ScratchFolders&) = delete;
    ScratchFolders& operator=(const ScratchFolders&) = delete;
    void own(const fs::path& folder) { own_ = folder; }

private:
    std::vector<fs::path> shared_; // innermost first
    // existed_[i] belongs to shared_[i].
    std::vector<bool> existed_;
    // Empty until own() is called. After that it is removed with everything in it.
    fs::path own_;
};

// The default type list: every control named in kTypeChoices, joined by buildTypeList.
std::string allTypes() {
    std::vector<std::string> all;
    for (const imp::TypeChoice& c : imp::kTypeChoices)
        all.emplace_back(c.control);
    return imp::buildTypeList(all);
}

int runImport(const qkb::Args& argsIn) {
    qkb::Args args;
    bool noLinks = false;
    // --no-links takes no value and may stand anywhere, so it is filtered out before parseBookArgs
    // sees the arguments.
    for (const std::string& a : argsIn) {
        if (a == "--no-links")
            noLinks = true;
        else
            args.push_back(a);
    }
    qkb::BookArgs a;
    // These four options each take a value, which lands in a.options.
    if (!qkb::parseBookArgs(args, "import", a, {"--after", "--under", "--before", "--types"}))
        return 2;
    if (a.rest.empty()) return usage();
    std::optional<std::pair<cat::AddMode, std::size_t>> place;
    std::string typeList;
    // A later --types replaces an earlier one. Any unknown word is listed and ends the run with 2,
    // and so does a list that selects nothing.
    for (const auto& [opt, value] : a.options) {
        if (opt == "--types") {
            std::vector<std::string> unknown;
            typeList = imp::typeListFromWords(value, &unknown);
            for (const std::string& u : unknown)
                std::fprintf(stderr, "qkb import: not a file type: %s\n", u.c_str());
            if (!unknown.empty()) return 2;
            if (typeList.empty()) {
                std::fprintf(stderr, "qkb import: %s\n", imp::kNoTypeChosen);
                return 2;
            }
            continue;
        }
        std::size_t index = 0;
        // Only one of --under, --after and --before is allowed. A second one, or a value that is
        // not an index, is a usage error.
        if (place || !qkb::parseIndex(value, index)) return usage();
        cat::AddMode mode = opt == "--after"   ? cat::AddMode::after
                            : opt == "--under" ? cat::AddMode::child
                                               : cat::AddMode::before;
        place = std::make_pair(mode, index);
    }
    if (typeList.empty()) typeList = allTypes();

    std::vector<fs::path> files, folders;
    for (const std::string& p : a.rest) {
        std::error_code ec;
        // Each path is classed as it is now. Anything that is neither a folder nor a regular file,
        // a missing path included, stops the run before the book is opened.
        if (fs::is_directory(p, ec))
            folders.emplace_back(p);
        else if (fs::is_regular_file(p, ec))
            files.emplace_back(p);
        else {
            std::fprintf(stderr, "qkb import: %s is neither a file nor a folder\n", p.c_str());
            return 1;
        }
    }

    cat::CatalogBook book;
    if (!qkb::openBook(a, "import", book)) return 1;
    // Without a placement option, new items go after the last top-level entry. In an empty book
    // the anchor is null.
    cat::CatalogNode* anchor = book.tree.empty() ? nullptr : book.tree.lastTopLevel();
    cat::AddMode mode = cat::AddMode::after;
    if (place) {
        anchor = book.tree.nodeAt(place->second);
        if (!anchor) {
            std::fprintf(stderr, "qkb import: no entry %zu (the book has %zu)\n", place->second,
                         book.tree.size());
            return 1;
        }
        mode = place->first;
    }

    fs::path temp;
    // Built before makePrivateTempFolder so that it sees whether the temp folder was already
    // there.
    ScratchFolders scratch(qk::privateTempFolderPath());
    if (qk::Status st = qk::makePrivateTempFolder(temp); !st) {
        std::fprintf(stderr, "qkb import: %s\n", st.message().c_str());
        return 1;
    }
    const fs::path home = qk::homeFolder(qk::currentProgramFile());
    imp::ImportSettings s;
    s.workingFolder = a.folder;
    // The process id in the folder name keeps concurrent runs from sharing a work folder.
    s.tempWork = qk::tempWorkFolder(temp, false) / ("import-" + std::to_string(::getpid()));
    s.tempData = qk::tempDataFolder(temp, false);
    scratch.own(s.tempWork);
    s.importLog = imp::importLogFile(home);
    const char* user = std::getenv("USER");
    // The creator is $USER in GBK, or empty when the variable is unset.
    s.add.creator = qk::gbk::fromUtf8(user ? user : "");
    s.noLinkProcessing = noLinks;
    s.pageNameFromFile = imp::pagesNamedAfterFile(a.folder);
    s.textFirstLineAsName = imp::textsNamedByFirstLine(a.folder);

    imp::Importer importer(book, s);
    std::size_t printed = 0;
    importer.setProgress([&](const imp::ImportProgress& p) {
        // Prints once each time the count passes a multiple of 100. With printed at 150, a count
        // of 199 prints nothing, but 200 prints and sets printed to 200.
        if (p.added / 100 > printed / 100) {
            printed = p.added;
            std::printf("%zu entries ... %s\n", p.added, p.file.filename().c_str());
            std::fflush(stdout);
        }
    });

    const auto start = std::chrono::steady_clock::now();
    imp::ImportOutcome total;
    // Merges one step's outcome into total: counts add up, a full catalog sticks, the last
    // non-empty message wins, and errors are printed at once.
    auto add = [&](const imp::ImportOutcome& o) {
        total.added += o.added;
        total.failed += o.failed;
        total.skippedLoops += o.skippedLoops;
        total.refusedReferences += o.refusedReferences;
        total.catalogFull |= o.catalogFull;
        if (!o.message.empty()) total.message = o.message;
        for (const std::string& e : o.errors)
            std::fprintf(stderr, "qkb import: %s\n", e.c_str());
        if (o.last) {
            // The next item follows this one (before the anchor when inserting before it).
            if (mode != cat::AddMode::before) {
                anchor = o.last;
                mode = cat::AddMode::after;
            }
        }
    };
    if (!files.empty()) add(importer.importFiles(files, mode, anchor));
    for (const fs::path& f : folders) {
        // Once the catalog is full, no further folder is tried.
        if (total.catalogFull) break;
        add(importer.importFolder(f, mode, anchor, typeList));
    }
    importer.finish();
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The book is saved even when some items failed or the catalog filled up, so whatever was
    // added is kept.
    qk::Status st = cat::savemldata(book, qkb::bookLocation(a.folder), 0);
    if (!st) {
        std::fprintf(stderr, "qkb import: %s\n", st.message().c_str());
        return 1;
    }
    std::printf("imported %zu entries in %.2f s", total.added, secs);
    if (total.failed) std::printf(", %zu failed (listed in %s)", total.failed, s.importLog.c_str());
    if (total.skippedLoops) std::printf(", %zu linked folders skipped", total.skippedLoops);
    if (total.refusedReferences)
        std::printf(", %zu page references outside their folder left as links",
                    total.refusedReferences);
    std::printf("\n");
    // A full catalog prints its message and exits with 1. Otherwise any failed item alone makes
    // the exit code 1.
    if (total.catalogFull) {
        std::fprintf(stderr, "qkb import: %s\n", total.message.c_str());
        return 1;
    }
    return total.failed ? 1 : 0;
}

QKB_COMMAND("import", kUsage, runImport);

} // namespace
