/*
 * Puts new content into an entry's data file from three sources: an ordinary file, a direct web
 * address made into a redirect page, and a linked outside file. Each source ends in saveInto,
 * which resolves the entry's data file, saves the content with the book's keys, marks the tree
 * record and the book changed, and then removes the working file so the next display unpacks the
 * new content. A page file is first localised into a scratch copy, and that copy and its resource
 * folder are removed after the save whether it succeeded or not. storeLinkedFile calls
 * storeFileInEntry first and then writes the ".out" link file beside the data file.
 */
#include "ui/catalog/entry_content_store.h"

#include <system_error>

#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/change_flags.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "view/content_kind.h"
#include "view/page/entry_pages.h"
#include "import/localise/localised_name.h"
#include "import/localise/page_localiser.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// Stops before anything is written when the node is null or its data file path cannot be resolved
// (the resolver's reason becomes the error). The record and book are marked changed, and the
// working file dropped, only after a successful save.
Status saveInto(catalog::CatalogBook& book, catalog::CatalogNode* node, const fs::path& main,
                const fs::path& resources, std::uint8_t kind, const EntryStoreFolders& folders) {
    if (!node) return Status::error("no entry");
    catalog::EntryRecord& record = node->record();
    std::string why;
    const auto dataFile = store::dataFilePath(folders.working, record, &why);
    if (!dataFile) return Status::error(why);
    store::SaveContext ctx;
    ctx.dataFile = *dataFile;
    ctx.keys = book.keys;
    const store::SaveOutcome out = store::saveFirstContent(record, main, resources, kind, ctx);
    // An oversized text is reported with the store's own fixed text rather than the outcome's
    // status.
    if (out.tooLarge) return Status::error(store::kTextTooLargeText);
    if (!out.ok()) return out.status;
    book.tree.recordChanged(node);
    book.markChanged();
    dropWorkingFile(folders, record);
    return {};
}

// Uses the book's subfolder of the temp data folder, or the temp data folder itself when bookIdGbk
// cannot be resolved inside it.
fs::path tempContentFolder(const EntryStoreFolders& folders) {
    auto sub = safepath::resolveInside(folders.tempData, folders.bookIdGbk);
    return sub ? *sub : folders.tempData;
}

} // namespace

// Accepts only a regular file; the content kind comes from the file name through getistxt, before
// any localising.
Status storeFileInEntry(catalog::CatalogBook& book, catalog::CatalogNode* node,
                        const fs::path& file, const EntryStoreFolders& folders) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Status::error("cannot read " + file.string());
    const auto kind = static_cast<std::uint8_t>(view::getistxt(safepath::toGbk(file.filename())));
    // Matches any lowered extension that contains ".htm". For example, "Page.HTML" becomes
    // ".html", which contains ".htm", so it counts as a page.
    const bool page = gbk::lower(file.extension().string()).find(".htm") != std::string::npos;
    // Non-pages, a missing scratch folder or a null node skip localising. A null node then fails
    // in saveInto with "no entry".
    if (!page || folders.tempWork.empty() || !node)
        return saveInto(book, node, file, import::localise::resourceFolderOf(file), kind, folders);
    const fs::path scratch = folders.tempWork / "tmp" / "lc";
    // The scratch copy is named after the entry id so its pictures travel under the entry's name.
    // When that name cannot be resolved inside the scratch folder, "entry.htm" is used instead.
    const auto named = safepath::resolveInside(scratch, node->record().entryId() + ".htm");
    const fs::path localised = named ? *named : scratch / "entry.htm";
    import::localise::LocaliseOptions o;
    o.scratchRoots = {folders.tempWork, folders.tempData};
    o.durable = false;
    const import::localise::LocaliseResult lr = import::localise::savehtml(file, localised, o);
    Status st = lr.status;
    // A source reported missing turns an otherwise good status into a read error for the original
    // file.
    if (lr.sourceMissing && st) st = Status::error("cannot read " + file.string());
    if (st)
        st = saveInto(book, node, localised, import::localise::resourceFolderOf(localised), kind,
                      folders);
    // Runs on every path after localising; removal errors go into ec and are ignored.
    fs::remove_all(import::localise::resourceFolderOf(localised), ec);
    fileutil::removeQuietly(localised);
    return st;
}

// savelinkdata1 writes the address page into the book's temp content folder. It is saved as Html
// content with no resource folder, and the page file is deleted afterwards. Link kind 2 is set
// only after a successful save.
Status storeWebAddress(catalog::CatalogBook& book, catalog::CatalogNode* node,
                       std::string_view addressGbk, const EntryStoreFolders& folders) {
    if (!node) return Status::error("no entry");
    const fs::path folder = tempContentFolder(folders);
    if (!fileutil::ensureDir(folder)) return Status::error("cannot create " + folder.string());
    const fs::path page = view::savelinkdata1(addressGbk, folders.bookIdGbk, folders.userNameGbk,
                                              folder, node->record().entryId());
    if (page.empty()) return Status::error("cannot write the address page");
    Status st =
        saveInto(book, node, page, {}, static_cast<std::uint8_t>(view::kind::Html), folders);
    fileutil::removeQuietly(page);
    if (st) node->record().setLinkKind(2);
    return st;
}

// Stores the file as content first, so a failure there leaves no link file. The data file path is
// then resolved again to place the link file next to it.
Status storeLinkedFile(catalog::CatalogBook& book, catalog::CatalogNode* node,
                       std::string_view pathGbk, const EntryStoreFolders& folders) {
    if (!node) return Status::error("no entry");
    const fs::path file = safepath::fromGbk(pathGbk);
    Status st = storeFileInEntry(book, node, file, folders);
    if (!st) return st;
    catalog::EntryRecord& record = node->record();
    std::string why;
    const auto dataFile = store::dataFilePath(folders.working, record, &why);
    if (!dataFile) return Status::error(why);
    const fs::path link = linkFileOf(*dataFile);
    // The link file holds the outside path in GBK, followed by a CR LF line ending.
    if (!fileutil::writeFileAtomic(link, std::string(pathGbk) + "\r\n"))
        return Status::error("cannot write " + link.string());
    // The record's modification time is taken from the link file just written. When that time
    // cannot be read, the record keeps its old time.
    if (const auto made = dtime::fileModifiedDays(link))
        record.setModified(dtime::formatStandard(*made));
    record.setLinkKind(1);
    book.tree.recordChanged(node);
    book.markChanged();
    return {};
}

// Appends ".out" to the whole file name: "a.dat" becomes "a.dat.out", not "a.out".
fs::path linkFileOf(const fs::path& dataFile) {
    fs::path link = dataFile;
    link += ".out";
    return link;
}

// Returns empty unless the link kind is 1, the data file resolves and the link file can be read.
// Only the first line is returned: "abc\r\n" gives "abc".
std::string linkedFileOf(const fs::path& working, const catalog::EntryRecord& record) {
    if (record.linkKind() != 1) return {};
    const auto dataFile = store::dataFilePath(working, record);
    if (!dataFile) return {};
    std::string text;
    if (!fileutil::readFile(linkFileOf(*dataFile), text)) return {};
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

void dropWorkingFile(const EntryStoreFolders& folders, const catalog::EntryRecord& record) {
    const auto ext = view::getfileext(record.contentKind());
    // Does nothing for a kind without a file extension, or when there is no temp data folder.
    if (!ext || ext->empty() || folders.tempData.empty()) return;
    if (const auto working =
            store::workingFilePath(folders.tempData, folders.bookIdGbk, record, *ext, false))
        fileutil::removeQuietly(*working);
}

} // namespace qk::ui
