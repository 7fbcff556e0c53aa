/*
 * Runs one catalog editing operation on a saved book per invocation. runEdit splits the command
 * line into the book arguments and the operation words, opens the book into a Session, clears its
 * changed flag and hands the session to runOp. runOp picks the operation by its name and argument
 * count, turns entry indexes into nodes and calls the catalog editing function. It passes the
 * result to report. The book is written back only when the operation succeeded and the catalog is
 * marked changed.
 */
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "book_args.h"
#include "catalog/editing/add_entry.h"
#include "catalog/editing/categories.h"
#include "catalog/editing/counts.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/marks.h"
#include "catalog/editing/move_entry.h"
#include "catalog/editing/numbering.h"
#include "catalog/editing/recycle_bin.h"
#include "catalog/editing/rename_entry.h"
#include "catalog/editing/sorting.h"
#include "catalog/properties/property_panel.h"
#include "shell/gbk.h"
#include "store/entry_files.h"

// qkb edit BOOK OP ...: the catalog editing commands on a saved book. Entries are named by
// their index in tree order (as `qkb ls` prints them); recycle-bin entries by their index in
// the bin. The catalog is saved after every change.
namespace {

namespace cat = qk::catalog;

// Passed to QKB_COMMAND as well as printed by usage, so the help text and the error text match.
constexpr const char* kUsage =
    "edit [--keys P,U] BOOK OP ...   OP is one of:\n"
    "    rename N NAME | up N | down N | left N | right N | top N | bottom N\n"
    "    move N TARGET after|child|before | move N end\n"
    "    delete N... | bin | restore B [BEFORE] | restore-all [BEFORE] | bin-rm B | bin-empty\n"
    "    number PREFIX START DIGITS N... | sort asc|desc | count N\n"
    "    category set|unset N | file CATEGORY N | file-recent CATEGORY DAYS\n"
    "    level N read|edit|copy|print|points|entry VALUE [sub] | icon N NUMBER [sub]";

int usage() {
    std::fprintf(stderr, "usage: qkb %s\n", kUsage);
    return 2;
}

// ops[0] is the operation name and the rest are its arguments, counted as argc in runOp.
struct Session {
    qkb::BookArgs args;
    cat::CatalogBook book;
    std::vector<std::string> ops; // OP and its arguments
};

// Looks an index up in tree, which is the catalog or the recycle bin. It returns null when the
// text does not parse or is out of range, and prints what was asked for and how many entries there
// are.
cat::CatalogNode* entryAt(const cat::CatalogTree& tree, const std::string& text, const char* what) {
    std::size_t index = 0;
    cat::CatalogNode* n = qkb::parseIndex(text, index) ? tree.nodeAt(index) : nullptr;
    if (!n)
        std::fprintf(stderr, "qkb edit: no %s entry %s (it has %zu)\n", what, text.c_str(),
                     tree.size());
    return n;
}

// Deletes the local files (data, search text, attachments) of the entries a purge gave up.
void deleteDataFiles(const Session& s, const std::vector<cat::EntryRecord>& records) {
    // n counts only records whose files were actually deleted, so the printed numbers have no gaps
    // when deleteEntryFiles returns nothing for a record.
    std::size_t n = 0;
    for (const auto& r : records) {
        auto path = qk::store::deleteEntryFiles(s.args.folder, r);
        if (!path) continue;
        std::printf("%s %zu\t%s\n", cat::msg::kBinDeleting, ++n, path->filename().c_str());
    }
}

// Prints the outcome; refusals go to stderr with exit code 1.
int report(const cat::EditResult& r) {
    if (r.refused()) {
        std::fprintf(stderr, "qkb edit: %s\n", r.message.c_str());
        return 1;
    }
    if (!r.message.empty()) std::printf("%s\n", r.message.c_str());
    // An operation that found nothing to change and gave no message still prints a line.
    if (r.outcome == cat::EditOutcome::nothing && r.message.empty()) std::printf("nothing to do\n");
    return 0;
}

// A known name with the wrong number of arguments mostly falls through to the final usage(). An
// index that fails to resolve gives 1, after entryAt has printed why.
int runOp(Session& s) {
    cat::CatalogBook& book = s.book;
    const auto& op = s.ops;
    const std::string& name = op[0];
    std::size_t argc = op.size() - 1;
    auto at = [&](std::size_t i) { return entryAt(book.tree, op[i], "catalog"); };

    using Move = cat::EditResult (*)(cat::CatalogBook&, cat::CatalogNode*);
    struct ButtonOp {
        const char* name;
        Move fn;
    };
    // The six move buttons all take a node and return an EditResult, so they are dispatched from
    // this table. A matching name with other than one argument is a usage error.
    static const ButtonOp buttons[] = {{"up", cat::moveUp},     {"down", cat::moveDown},
                                       {"left", cat::moveLeft}, {"right", cat::moveRight},
                                       {"top", cat::moveTop},   {"bottom", cat::moveBottom}};
    for (const auto& b : buttons) {
        if (name != b.name) continue;
        if (argc != 1) return usage();
        cat::CatalogNode* n = at(1);
        return n ? report(b.fn(book, n)) : 1;
    }

    if (name == "rename" && argc == 2) {
        cat::CatalogNode* n = at(1);
        return n ? report(cat::renameEntry(book, n, qk::gbk::fromUtf8(op[2]))) : 1;
    }
    if (name == "move" && (argc == 2 || argc == 3)) {
        cat::CatalogNode* n = at(1);
        if (!n) return 1;
        if (argc == 2) {
            if (op[2] != "end") return usage();
            return report(cat::Treemove(book, n, nullptr, cat::MoveMode::addSibling));
        }
        cat::CatalogNode* target = at(2);
        if (!target) return 1;
        // after is the default and maps to addSibling. Any word other than after, child or before
        // is a usage error.
        cat::MoveMode mode = cat::MoveMode::addSibling;
        if (op[3] == "child")
            mode = cat::MoveMode::addChild;
        else if (op[3] == "before")
            mode = cat::MoveMode::insertBefore;
        else if (op[3] != "after")
            return usage();
        return report(cat::Treemove(book, n, target, mode));
    }
    if (name == "delete" && argc >= 1) {
        cat::MarkSet marks;
        std::vector<cat::CatalogNode*> nodes;
        for (std::size_t i = 1; i <= argc; ++i) {
            cat::CatalogNode* n = at(i);
            if (!n) return 1;
            nodes.push_back(n);
        }
        // With one entry the mark set stays empty. With several, each entry is ctrl-clicked into
        // the marks; the first is still passed as the node argument.
        if (nodes.size() > 1)
            for (cat::CatalogNode* n : nodes)
                marks.click(book.tree, nullptr, n, cat::ClickKind::ctrl, true);
        return report(cat::deleteToRecycleBin(book, nodes.front(), marks));
    }
    // Indexes start at 0 and are the B values that restore and bin-rm take; each line also gives
    // the entry's level and name.
    if (name == "bin" && argc == 0) {
        std::size_t i = 0;
        for (const cat::CatalogNode* n : book.recycleBin.order())
            std::printf("%zu\t%d\t%s\n", i++, n->level(), qk::gbk::toUtf8(n->name()).c_str());
        return 0;
    }
    if (name == "restore" && (argc == 1 || argc == 2)) {
        cat::CatalogNode* b = entryAt(book.recycleBin, op[1], "recycle-bin");
        // Without BEFORE, the tree's first top-level entry is used. A BEFORE that is given is a
        // catalog index, not a bin index.
        cat::CatalogNode* before = argc == 2 ? at(2) : book.tree.firstTopLevel();
        if (!b || (argc == 2 && !before)) return 1;
        return report(cat::restoreFromBin(book, b, before));
    }
    if (name == "restore-all" && argc <= 1) {
        cat::CatalogNode* before = argc == 1 ? at(1) : book.tree.firstTopLevel();
        if (argc == 1 && !before) return 1;
        return report(cat::restoreAllFromBin(book, before));
    }
    if (name == "bin-rm" && argc == 1) {
        cat::CatalogNode* b = entryAt(book.recycleBin, op[1], "recycle-bin");
        if (!b) return 1;
        // The purge returns the records whose local files must go. Those files are deleted here,
        // after the catalog change.
        cat::BinPurge p = cat::purgeFromBin(book, b);
        deleteDataFiles(s, p.filesToDelete);
        return report(p);
    }
    if (name == "bin-empty" && argc == 0) {
        cat::BinPurge p = cat::emptyRecycleBin(book);
        deleteDataFiles(s, p.filesToDelete);
        return report(p);
    }
    // op[1] to op[3] are prefix, start and digits, and entries begin at op[4]. For example,
    // "number A 1 3 5 7" gives prefix A, start 1 and 3 digits to entries 5 and 7. Only the prefix
    // is converted to GBK; start and digits stay text.
    if (name == "number" && argc >= 4) {
        cat::MarkSet marks;
        for (std::size_t i = 4; i <= argc; ++i) {
            cat::CatalogNode* n = at(i);
            if (!n) return 1;
            marks.click(book.tree, nullptr, n, cat::ClickKind::ctrl, true);
        }
        cat::NumberingFields f{qk::gbk::fromUtf8(op[1]), op[2], op[3]};
        return report(cat::numberMarkedEntries(book, marks, f));
    }
    if (name == "sort" && argc == 1 && (op[1] == "asc" || op[1] == "desc"))
        return report(cat::sortCatalog(book, op[1] == "asc" ? cat::SortOrder::ascending
                                                            : cat::SortOrder::descending));
    if (name == "count" && argc == 1) {
        cat::CatalogNode* n = at(1);
        return n ? report(cat::countsMessage(book.tree, n)) : 1;
    }
    if (name == "category" && argc == 2 && (op[1] == "set" || op[1] == "unset")) {
        cat::CatalogNode* n = at(2);
        return n ? report(cat::setCategory(book, n, op[1] == "set")) : 1;
    }
    if ((name == "file" || name == "file-recent") && argc == 2) {
        cat::CatalogNode* category = at(1);
        if (!category) return 1;
        // Filing needs a category as its target; any other entry is refused before the catalog is
        // touched.
        if (!category->record().isCategory()) {
            std::fprintf(stderr, "qkb edit: entry %s is not a category\n", op[1].c_str());
            return 1;
        }
        if (name == "file-recent") {
            // DAYS is passed on as text. The number of entries filed is printed before the result
            // message.
            cat::FilingResult r = cat::fileRecentUnderCategory(book, category, op[2]);
            std::printf("%zu\n", r.filed);
            return report(r);
        }
        cat::CatalogNode* n = at(2);
        return n ? report(cat::fileUnderCategory(book, category, n)) : 1;
    }
    if ((name == "level" && (argc == 3 || argc == 4)) ||
        (name == "icon" && (argc == 2 || argc == 3))) {
        cat::CatalogNode* n = at(1);
        if (!n) return 1;
        // Level and icon changes go through the property panel model: open it on the node, set one
        // field, then apply it to the book. A refused open stops before anything is set.
        cat::PropertyPanel panel;
        if (cat::EditResult r = panel.open(n); r.refused()) return report(r);
        cat::PropertyModel& m = panel.model();
        if (name == "icon") {
            m.icons.displayIcon = op[2];
            // Only the exact word "sub" after the number also applies the icon to sub-entries.
            m.icons.withSubEntries = argc == 3 && op[3] == "sub";
        } else {
            cat::LevelField* f = op[2] == "read"     ? &m.rights.readLevel
                                 : op[2] == "edit"   ? &m.rights.editLevel
                                 : op[2] == "copy"   ? &m.rights.copyLevel
                                 : op[2] == "print"  ? &m.rights.printLevel
                                 : op[2] == "points" ? &m.rights.points
                                 : op[2] == "entry"  ? &m.rights.entryLevel
                                                     : nullptr;
            if (!f) return usage();
            *f = {op[3], argc == 4 && op[4] == "sub"};
        }
        return report(panel.apply(book));
    }
    return usage();
}

int runEdit(const qkb::Args& args) {
    Session s;
    // Everything after BOOK belongs to the operation, options included.
    qkb::Args head;
    // Copies arguments into head up to and including the first one that does not start with "--"
    // (BOOK), and takes the word after --keys as its value. For ["--keys", "K", "mybook", "up",
    // "4"], head becomes the first three and i ends at 3, so ops is ["up", "4"].
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        head.push_back(args[i]);
        if (args[i] == "--keys") {
            if (++i < args.size()) head.push_back(args[i]);
            continue;
        }
        if (args[i].rfind("--", 0) != 0) {
            ++i;
            break;
        }
    }
    if (!qkb::parseBookArgs(head, "edit", s.args)) return 2;
    s.ops.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (s.ops.empty()) return usage();
    if (!qkb::openBook(s.args, "edit", s.book)) return 1;
    // The flag is cleared after opening so that only a change made by runOp causes the save below.
    s.book.catalogChanged = false;
    int rc = runOp(s);
    // A failed or refused operation is never saved, even if it set the changed flag.
    if (rc == 0 && s.book.catalogChanged) {
        qk::Status st = cat::savemldata(s.book, qkb::bookLocation(s.args.folder), 0);
        if (!st) {
            std::fprintf(stderr, "qkb edit: %s\n", st.message().c_str());
            return 1;
        }
    }
    return rc;
}

QKB_COMMAND("edit", kUsage, runEdit);

} // namespace
