/*
 * Turns files and folders into catalog entries. importFiles sorts the paths and hands them to
 * importQueue, which adds one entry per file and chains each new entry to the one before it.
 * importFolder names a top entry after the folder, and walk then recurses: it adds an empty entry
 * for each folder and one entry for each accepted file. Every entry is made through myaddmlall,
 * which calls cat::myaddml and, when asked to, stores the file through storeFile, recording any
 * failure in totals_ and the import log. totals_ is reset at the start of each import, while
 * finish() clears tempWork/tmp afterwards.
 */
#include "import/importer.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <system_error>

#include "catalog/editing/catalog_images.h"
#include "catalog/editing/edit_messages.h"
#include "import/entry_content.h"
#include "import/localise/localised_name.h"
#include "import/localise/page_localiser.h"
#include "import/type_list.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "store/entry_header.h"
#include "store/payload.h"
#include "view/content_kind.h"
#include "view/entry_name.h"
#include "view/page/html_text.h"

namespace qk::import {
namespace fs = std::filesystem;
namespace cat = qk::catalog;

namespace {

// Deeper folder trees are not walked: the walk recurses once per level.
constexpr std::size_t kMaxFolderDepth = 200;

// Only the tail slice of `s` is lower-cased, so `tail` must already be lower case: "Page_FILES"
// matches "_files".
bool endsNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && gbk::lower(s.substr(s.size() - tail.size())) == tail;
}

// The resource folder of a saved web page ("x.files", "x_files") is the page's, not an entry.
bool isResourceFolderName(std::string_view name) {
    return endsNoCase(name, ".files") || endsNoCase(name, "_files");
}

// With no log path set, nothing is written. Otherwise the log's folder is created, and one line
// (the log prefix plus the path, turned from UTF-8 into GBK, ended by CR LF) is appended, keeping
// the lines of earlier imports.
void appendImportLog(const fs::path& log, const fs::path& file) {
    if (log.empty()) return;
    if (log.has_parent_path()) fileutil::ensureDir(log.parent_path());
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << gbk::fromUtf8(std::string(store::kImportLogLine) + file.string()) << "\r\n";
}

} // namespace

fs::path importLogFile(const fs::path& home) {
    return home / kImportLogName;
}

// With no book folder, pages are named after their file. This is the opposite default to
// textsNamedByFirstLine.
bool pagesNamedAfterFile(const fs::path& bookFolder) {
    return bookFolder.empty() || readsoftinis(displaySettingsFile(bookFolder)).pageNameFromFile;
}

bool textsNamedByFirstLine(const fs::path& bookFolder) {
    return !bookFolder.empty() && readsoftinis(displaySettingsFile(bookFolder)).textFirstLineAsName;
}

std::string fileCaption(const fs::path& file) {
    return "文件：" + file.filename().string();
}

std::string folderCaption(std::size_t currentIndex, const fs::path& file) {
    return " " + std::to_string(currentIndex) + " " + file.filename().string();
}

// Both name rules are set here and replace any rules passed in with `settings.add`. The file rule
// copies textFirstLineAsName at construction.
Importer::Importer(cat::CatalogBook& book, ImportSettings settings)
    : book_(book), settings_(std::move(settings)) {
    settings_.add.nameRule = [](std::string_view t) { return view::getmlstr(t); };
    settings_.add.fileNameRule = [firstLine = settings_.textFirstLineAsName](std::string_view p) {
        return view::getmlstr1(p, firstLine);
    };
}

Importer::~Importer() = default;

// Without a flag set, an import is never cancelled. The relaxed load only polls the flag's value.
bool Importer::cancelled() const {
    return cancel_ && cancel_->load(std::memory_order_relaxed);
}

// Sends a snapshot of the running totals. Nothing is sent without a callback.
void Importer::report(const fs::path& file, bool folderImport, const cat::CatalogNode* current) {
    if (!progress_) return;
    ImportProgress p;
    p.added = totals_.added;
    p.failed = totals_.failed;
    p.current = current;
    p.file = file;
    p.folderImport = folderImport;
    progress_(p);
}

// Pages are localised unless noLinkProcessing is set. refusedReferences are counted whether or not
// storing succeeds. A failed file adds one to `failed`, gets one UTF-8 error line naming the file
// and the log, and is appended to the log. The reason in parentheses is the too-large text when
// `tooLarge` is set, else the status message, and it is left out when empty.
bool Importer::storeFile(cat::CatalogNode* node, const fs::path& file) {
    ContentPlaces places;
    places.working = settings_.workingFolder;
    places.tempWork = settings_.tempWork;
    places.tempData = settings_.tempData;
    places.localisePages = !settings_.noLinkProcessing;
    places.backgroundPicture = settings_.backgroundPicture;
    places.now = settings_.add.now;
    // Removed by finish() with the rest of tempWork/tmp.
    if (!settings_.tempWork.empty())
        places.spareFolder = settings_.tempWork / "tmp" / "spare.files";
    const StoredContent stored = storeFileAsContent(book_, node, file, places);
    totals_.refusedReferences += stored.refusedReferences;
    if (!stored.ok()) {
        const std::string why =
            stored.tooLarge ? std::string(store::kTextTooLargeText) : stored.status.message();
        ++totals_.failed;
        totals_.errors.push_back(file.string() + store::kImportErrorText + "\r\n" +
                                 settings_.importLog.string() + store::kImportLogHintText +
                                 (why.empty() ? "" : " (" + why + ")"));
        appendImportLog(settings_.importLog, file);
        return false;
    }
    // A stored page's title renames the entry unless pages are named after their file or the title
    // is empty.
    if (!settings_.pageNameFromFile && !stored.pageTitle.empty())
        book_.tree.setName(node, stored.pageTitle);
    return true;
}

// Any refusal, or a missing node, is taken as a full catalog: catalogFull and the message are set,
// and nullptr tells every caller to stop. `added` is counted before the content is stored, so a
// file the store cannot take counts in both `added` and `failed`.
cat::CatalogNode* Importer::myaddmlall(cat::AddMode placement, const fs::path& file,
                                       cat::CatalogNode* anchor, std::string_view nameGbk,
                                       bool emptyEntry) {
    cat::AddRequest req;
    req.mode = placement;
    req.selected = anchor;
    req.file = emptyEntry ? std::string(cat::kNoFileWord) : safepath::toGbk(file);
    req.name = std::string(nameGbk);
    cat::AddResult r = cat::myaddml(book_, req, settings_.add);
    if (r.refused() || !r.node) {
        totals_.catalogFull = true;
        totals_.message = r.message.empty() ? cat::msg::kCatalogFull : r.message;
        return nullptr;
    }
    ++totals_.added;
    if (r.content == cat::NewContent::takeFile) storeFile(r.node, file);
    // The name as the entry keeps it: trimmed.
    std::string trimmed = gbk::trim(r.node->name());
    if (trimmed != r.node->name()) book_.tree.setName(r.node, trimmed);
    return r.node;
}

// `stack` holds the (device, inode) pair of each folder open on the current recursion path. The
// folder's entry is added before the folder is checked, so a path that is not a readable folder
// still leaves an empty entry, with `current` on it, and returns kWalkNotEntered.
int Importer::walk(const fs::path& folder, cat::AddMode placement, std::string_view nameGbk,
                   std::string_view typeList, cat::CatalogNode*& current,
                   std::vector<std::pair<unsigned long, unsigned long>>& stack) {
    cat::CatalogNode* node = myaddmlall(placement, {}, current, nameGbk, true);
    if (!node) return kWalkStop;
    current = node;
    report({}, true, current);

    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kWalkNotEntered;
    // The Pop guard removes this folder's pair on every return, including the early ones inside
    // the loop below.
    stack.emplace_back(static_cast<unsigned long>(st.st_dev),
                       static_cast<unsigned long>(st.st_ino));
    struct Pop {
        std::vector<std::pair<unsigned long, unsigned long>>& s;
        ~Pop() { s.pop_back(); }
    } pop{stack};

    struct Item {
        fs::path path;
        std::string gbkName;
        bool isDir;
    };
    std::vector<Item> items;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return kWalkNotEntered;
    // An error while listing ends the listing with what was read so far. An entry whose type
    // cannot be read is neither folder nor file and is skipped. Files must pass the type list, and
    // resource folders of saved pages are left out.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code ec2;
        bool dir = it->is_directory(ec2);
        if (!dir && !it->is_regular_file(ec2)) continue;
        std::string gbkName = safepath::toGbk(it->path().filename());
        if (!dir && !typeListTakes(typeList, gbkName)) continue;
        if (dir && isResourceFolderName(gbkName)) continue;
        items.push_back({it->path(), std::move(gbkName), dir});
    }
    // The listing order of the old platform: names without case, so imports repeat exactly.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return store::listingLess(a.gbkName, b.gbkName);
    });

    // The first item goes in as a child of the folder's entry, and each later one goes after
    // `current`. Example: for folder A holding x and y, x is added as A's child, then y after x.
    cat::AddMode inner = cat::AddMode::child;
    for (const Item& item : items) {
        if (cancelled()) {
            totals_.cancelled = true;
            break;
        }
        if (item.isDir) {
            struct stat sub {};
            if (::stat(item.path.c_str(), &sub) != 0) continue;
            std::pair<unsigned long, unsigned long> key{static_cast<unsigned long>(sub.st_dev),
                                                        static_cast<unsigned long>(sub.st_ino)};
            // A pair already on the stack means a linked folder leading back up the path. Reaching
            // 200 open folders is counted the same way.
            if (std::find(stack.begin(), stack.end(), key) != stack.end() ||
                stack.size() >= kMaxFolderDepth) {
                ++totals_.skippedLoops;
                continue;
            }
            // A subfolder that added items leaves `current` on its last inner item, so `current`
            // moves up to the subfolder's entry and the next sibling follows it. When the
            // subfolder was empty or not entered, `current` is already that entry.
            int r = walk(item.path, inner, item.gbkName, typeList, current, stack);
            if (r == kWalkStop) return kWalkStop;
            if (r == kWalkAdded && current->parent()) current = current->parent();
            inner = cat::AddMode::after;
            continue;
        }
        report(item.path, true, current);
        cat::CatalogNode* added = myaddmlall(inner, item.path, current, {});
        if (!added) return kWalkStop;
        current = added;
        inner = cat::AddMode::after;
    }
    // `inner` is still `child` only when no file or subfolder was added, which includes a cancel
    // before the first item.
    return inner == cat::AddMode::child ? kWalkEmpty : kWalkAdded;
}

// Each call starts with an empty stack, so no earlier walk's folders count as loops.
int Importer::dlfiles(const fs::path& folder, cat::AddMode placement, std::string_view nameGbk,
                      std::string_view typeList, cat::CatalogNode*& current) {
    std::vector<std::pair<unsigned long, unsigned long>> stack;
    return walk(folder, placement, nameGbk, typeList, current, stack);
}

// A trailing separator leaves an empty filename: "/a/b/" uses its parent "/a/b", named "b". If the
// name is still empty, it comes from the absolute form of the path.
ImportOutcome Importer::importFolder(const fs::path& folder, cat::AddMode placement,
                                     cat::CatalogNode* current, std::string_view typeList) {
    totals_ = {};
    fs::path norm = folder.lexically_normal();
    if (!norm.has_filename() && norm.has_parent_path()) norm = norm.parent_path();
    std::string name = safepath::toGbk(norm.filename());
    if (name.empty()) name = safepath::toGbk(fs::absolute(norm).lexically_normal().filename());
    cat::CatalogNode* cur = current;
    const std::size_t before = book_.tree.size();
    int r = dlfiles(folder, placement, name, typeList, cur);
    // `last` is set only if the tree grew. After kWalkAdded, `cur` is the folder's last top-level
    // item, so its parent, the folder's own entry, is reported.
    if (book_.tree.size() > before && cur) {
        totals_.last = cur;
        // After a walk that added inside, `cur` is a child of the folder's entry.
        if (r == kWalkAdded && cur->parent()) totals_.last = cur->parent();
    }
    return totals_;
}

ImportOutcome Importer::importFiles(std::vector<fs::path> files, cat::AddMode placement,
                                    cat::CatalogNode* current) {
    // The paths are compared as native strings, byte by byte and with case, unlike walk's caseless
    // listing order.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return importQueue(files, placement, current);
}

// The first file goes where `placement` says relative to `current`. With `before`, each later file
// is also put before that same original entry, which keeps the given order ahead of it; otherwise
// each file follows the previous one. A full catalog stops the loop.
ImportOutcome Importer::importQueue(const std::vector<fs::path>& files, cat::AddMode placement,
                                    cat::CatalogNode* current) {
    totals_ = {};
    cat::CatalogNode* before = placement == cat::AddMode::before ? current : nullptr;
    cat::CatalogNode* prev = nullptr;
    for (const fs::path& f : files) {
        if (cancelled()) {
            totals_.cancelled = true;
            break;
        }
        report(f, false, prev ? prev : current);
        cat::CatalogNode* node;
        if (!prev)
            node = myaddmlall(placement, f, current, {});
        else if (before)
            node = myaddmlall(cat::AddMode::before, f, before, {}); // keeps the chosen order
        else
            node = myaddmlall(cat::AddMode::after, f, prev, {});
        if (!node) break;
        prev = node;
        totals_.last = node;
    }
    return totals_;
}

// Errors are ignored, and a missing folder is fine.
void Importer::finish() {
    std::error_code ec;
    if (!settings_.tempWork.empty()) fs::remove_all(settings_.tempWork / "tmp", ec);
}

} // namespace qk::import
