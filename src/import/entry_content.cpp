/*
 * Turns a file or a web address into an entry's stored content. Every path ends in saveInto, which
 * finds the entry's data file and saves through the content store. Only after a successful save
 * does it refresh the entry's picture, change flags and working file. A page file is first
 * localised into a scratch copy named after the entry and stored with that copy's resource folder;
 * the copy is then removed. A linked file is stored the same way, and a "<data file>.out" file
 * then names it.
 */
#include "import/entry_content.h"

#include <system_error>

#include "catalog/editing/catalog_images.h"
#include "import/localise/localised_name.h"
#include "import/localise/page_localiser.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "view/content_kind.h"
#include "view/entry_name.h"
#include "view/page/entry_pages.h"
#include "view/page/html_text.h"

namespace qk::import {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTitleMax = 250;

// The title of a localised page as an entry name. Pages of this platform are mostly UTF-8:
// when the page says so, the title is converted to GBK.
std::string pageTitle(const std::string& text) {
    std::string title = view::gethtmltitle(text);
    if (title.empty()) return title;
    // Only the first 4096 bytes are searched for a UTF-8 charset. A page without one keeps its
    // title bytes as read.
    const std::string lower = gbk::lower(text.substr(0, std::min<std::size_t>(text.size(), 4096)));
    if (lower.find("charset=utf-8") != std::string::npos ||
        lower.find("charset=\"utf-8\"") != std::string::npos)
        title = view::zlmldata(gbk::fromUtf8(title));
    return gbk::cut(title, kTitleMax);
}

StoredContent saveInto(catalog::CatalogBook& book, catalog::CatalogNode* node, const fs::path& main,
                       const fs::path& resources, std::uint8_t kind, const ContentPlaces& places) {
    StoredContent out;
    catalog::EntryRecord& record = node->record();
    std::string why;
    const auto dataFile = store::dataFilePath(places.working, record, &why);
    if (!dataFile) {
        out.status = Status::error(why);
        return out;
    }
    store::SaveContext ctx;
    ctx.dataFile = *dataFile;
    ctx.keys = book.keys;
    ctx.now = places.now;
    store::SaveOutcome saved = store::saveFirstContent(record, main, resources, kind, ctx);
    out.status = saved.status;
    out.tooLarge = saved.tooLarge;
    out.warnings = std::move(saved.warnings);
    // A failed or too-large save returns before any flag is set, leaving the catalog unchanged.
    if (!out.ok()) return out;
    catalog::deriveImage(node);
    book.tree.recordChanged(node);
    book.markChanged();
    dropWorkingFile(places, record);
    return out;
}

// Removes a page's scratch resource folder, or, given a spare, empties it and keeps it there.
void retireResourceFolder(const fs::path& folder, const fs::path& spare) {
    std::error_code ec;
    if (spare.empty()) {
        fs::remove_all(folder, ec);
        return;
    }
    if (!fs::is_directory(folder, ec)) return;
    // Only the children are removed, so the folder itself can still be renamed into the spare's
    // place. Errors on single children are ignored.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        fs::remove_all(it->path(), ec2);
    }
    // The folder becomes the spare only when no spare exists yet. Otherwise, or if the rename
    // fails, it is removed, so at most one spare is kept.
    if (!ec && !fs::exists(spare, ec) && !ec) {
        fs::rename(folder, spare, ec);
        if (!ec) return;
    }
    fs::remove_all(folder, ec);
}

fs::path tempContentFolder(const ContentPlaces& places) {
    // A book id that does not resolve inside tempData falls back to tempData itself.
    auto sub = safepath::resolveInside(places.tempData, places.bookIdGbk);
    return sub ? *sub : places.tempData;
}

} // namespace

bool isPageFile(const fs::path& file) {
    return gbk::lower(file.extension().string()).find(".htm") != std::string::npos;
}

StoredContent storeFileAsContent(catalog::CatalogBook& book, catalog::CatalogNode* node,
                                 const fs::path& file, const ContentPlaces& places) {
    StoredContent out;
    std::error_code ec;
    if (!node) {
        out.status = Status::error("no entry");
        return out;
    }
    if (!fs::is_regular_file(file, ec)) {
        out.status = Status::error("cannot read the file");
        return out;
    }
    // The kind comes from the original file name, so the renamed scratch copy keeps the source's
    // kind.
    const auto kind = static_cast<std::uint8_t>(view::getistxt(safepath::toGbk(file.filename())));
    // Only a page has a folder of its own; a picture or a document is stored alone.
    if (!isPageFile(file)) return saveInto(book, node, file, {}, kind, places);
    if (!places.localisePages || places.tempWork.empty())
        return saveInto(book, node, file, localise::resourceFolderOf(file), kind, places);

    // Localised into a scratch copy named after the entry, so the stored resource folder
    // carries the entry's name.
    const fs::path scratch = places.tempWork / "tmp" / "lc";
    // If the entry id cannot be placed inside the scratch folder, the fixed name "entry.htm" is
    // used.
    const auto named = safepath::resolveInside(scratch, node->record().entryId() + ".htm");
    const fs::path localised = named ? *named : scratch / "entry.htm";
    localise::LocaliseOptions o;
    o.scratchRoots = {places.tempWork, places.tempData};
    o.backgroundPicture = places.backgroundPicture;
    o.durable = false;
    o.spareFolder = places.spareFolder;
    const localise::LocaliseResult lr = localise::savehtml(file, localised, o);
    if (lr.sourceMissing || !lr.status.ok()) {
        // A missing source reported with an ok status is still turned into an error.
        out.status = lr.status.ok() ? Status::error("cannot read the file") : lr.status;
    } else {
        out = saveInto(book, node, localised, localise::resourceFolderOf(localised), kind, places);
        out.pageTitle = pageTitle(lr.text);
    }
    // Cleanup runs whether storing succeeded or not.
    out.refusedReferences = lr.refused.size();
    retireResourceFolder(localise::resourceFolderOf(localised), places.spareFolder);
    fileutil::removeQuietly(localised);
    return out;
}

Status storeWebAddress(catalog::CatalogBook& book, catalog::CatalogNode* node,
                       std::string_view addressGbk, const ContentPlaces& places) {
    if (!node) return Status::error("no entry");
    const fs::path folder = tempContentFolder(places);
    if (!fileutil::ensureDir(folder)) return Status::error("cannot create " + folder.string());
    const fs::path page = view::savelinkdata1(addressGbk, places.bookIdGbk, places.userNameGbk,
                                              folder, node->record().entryId());
    if (page.empty()) return Status::error("cannot write the address page");
    StoredContent st =
        saveInto(book, node, page, {}, static_cast<std::uint8_t>(view::kind::Html), places);
    fileutil::removeQuietly(page);
    if (st.tooLarge) return Status::error(store::kTextTooLargeText);
    // Link kind 2 is set only after a successful save.
    if (st.ok()) node->record().setLinkKind(2);
    return st.status;
}

Status storeLinkedFile(catalog::CatalogBook& book, catalog::CatalogNode* node,
                       std::string_view pathGbk, const ContentPlaces& places) {
    if (!node) return Status::error("no entry");
    const fs::path file = safepath::fromGbk(pathGbk);
    const StoredContent stored = storeFileAsContent(book, node, file, places);
    if (stored.tooLarge) return Status::error(store::kTextTooLargeText);
    if (!stored.ok()) return stored.status;
    catalog::EntryRecord& record = node->record();
    std::string why;
    const auto dataFile = store::dataFilePath(places.working, record, &why);
    if (!dataFile) return Status::error(why);
    // The content is already stored here. If the link file cannot be written, the error is
    // returned while the stored content stays and link kind 1 is not set.
    const fs::path link = linkFileOf(*dataFile);
    if (!fileutil::writeFileAtomic(link, std::string(pathGbk) + "\r\n"))
        return Status::error("cannot write " + link.string());
    // The record takes the link file's modification time; if that time cannot be read, the record
    // keeps its old one.
    if (const auto made = dtime::fileModifiedDays(link))
        record.setModified(dtime::formatStandard(*made));
    record.setLinkKind(1);
    book.tree.recordChanged(node);
    book.markChanged();
    return {};
}

fs::path linkFileOf(const fs::path& dataFile) {
    fs::path link = dataFile;
    // ".out" is added to the whole name, not swapped for the extension: data file D gives D.out.
    link += ".out";
    return link;
}

// Gives an empty string for any link kind but 1, for a data file path that cannot be found, or for
// an unreadable link file. Otherwise it returns the link file's first line.
std::string linkedFileOf(const fs::path& working, const catalog::EntryRecord& record) {
    if (record.linkKind() != 1) return {};
    const auto dataFile = store::dataFilePath(working, record);
    if (!dataFile) return {};
    std::string text;
    if (!fileutil::readFile(linkFileOf(*dataFile), text)) return {};
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

void dropWorkingFile(const ContentPlaces& places, const catalog::EntryRecord& record) {
    const auto ext = view::getfileext(record.contentKind());
    // Nothing is removed when the kind has no extension or the temp folder or book id is empty.
    if (!ext || ext->empty() || places.tempData.empty() || places.bookIdGbk.empty()) return;
    if (const auto working =
            store::workingFilePath(places.tempData, places.bookIdGbk, record, *ext, false))
        fileutil::removeQuietly(*working);
}

} // namespace qk::import
