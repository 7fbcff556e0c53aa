/*
 * Carries out the conversion and blank-document commands on a loaded book. convertEntry checks the
 * entry's kind against the target, writes the unpacked content into a private folder under
 * places.scratch, and has OfficeProgram turn it into a page or text. It then hands the result to
 * storePage or storeText, which replace the entry's content through import::storeFileAsContent.
 * blankTemplate and addBlankDocument work as a pair: the first makes or reuses an empty Word or
 * Excel file, and the second copies it into a new entry.
 */
#include "office/office_entries.h"

#include "catalog/editing/add_entry.h"
#include "search/entry_text.h"
#include "search/search_index.h"
#include "shell/file_util.h"
#include "store/data_file.h"
#include "view/content_kind.h"
#include "view/entry_name.h"
#include "view/rtf/plain_text.h"
#include "view/rtf/rtf_writer.h"

namespace qk::office {

namespace fs = std::filesystem;
namespace k = catalog::kind;

bool isWordKind(int kind) {
    return kind == k::Word || kind == k::Docx;
}

// The data file's path comes from the record and the working folder, and readMainFile unpacks it
// with the book's keys. Empty content is refused rather than written, so no zero-byte file reaches
// a conversion.
Status writeEntryContent(const catalog::CatalogBook& book, const catalog::CatalogNode& node,
                         const fs::path& working, const fs::path& target) {
    std::string why;
    const auto dataFile = store::dataFilePath(working, node.record(), &why);
    if (!dataFile) return Status::error(why);
    std::string bytes;
    if (Status st = search::readMainFile(*dataFile, book.keys, bytes); !st) return st;
    if (bytes.empty()) return Status::error("the entry has no content");
    return fileutil::writeFileAtomic(target, bytes);
}

Status storePage(catalog::CatalogBook& book, catalog::CatalogNode& node, const fs::path& page,
                 const OfficePlaces& places) {
    // The page is stored first and read again afterwards; its visible text becomes the search text
    // of the node at its current tree index.
    const import::StoredContent out = import::storeFileAsContent(book, &node, page, places.content);
    if (!out.ok()) return out.tooLarge ? Status::error("the page is too large") : out.status;
    std::string html;
    if (!fileutil::readFile(page, html)) return Status::error("cannot read " + page.string());
    const std::size_t index = book.tree.indexOf(&node);
    return search::savesearchdataweb(book, node, index, places.content.working,
                                     search::pageText(html), places.now);
}

Status storeText(catalog::CatalogBook& book, catalog::CatalogNode& node, std::string_view textGbk,
                 const OfficePlaces& places) {
    // The RTF is named after the entry id, so entries converted in one scratch folder do not
    // overwrite each other. It is removed after storing whether or not storing succeeded.
    const fs::path file = places.scratch / (node.record().entryId() + ".rtf");
    if (!fileutil::ensureDir(places.scratch))
        return Status::error("cannot create " + places.scratch.string());
    const std::string text = rtf::writeRtf(rtf::documentFromPlainText(textGbk));
    if (Status st = fileutil::writeFileAtomic(file, text); !st) return st;
    const import::StoredContent out = import::storeFileAsContent(book, &node, file, places.content);
    fileutil::removeQuietly(file);
    if (!out.ok()) return out.tooLarge ? Status::error("the text is too large") : out.status;
    return Status();
}

Status convertEntry(catalog::CatalogBook& book, std::size_t index, Target target,
                    const OfficeProgram& office, const OfficePlaces& places) {
    catalog::CatalogNode* node = book.tree.nodeAt(index);
    if (!node) return Status::error("no entry " + std::to_string(index));
    // Any non-zero link kind is refused before the content kind is looked at.
    if (node->record().linkKind() != 0) return Status::error(kOutsideLinkRefused);
    const int kind = node->record().contentKind();
    const bool word = isWordKind(kind);
    const bool page = kind == k::Html || kind == k::Mht;
    // A page asked to become a page gets the Word message: only Word entries become pages, and
    // pages only become text.
    if (target == Target::Page && !word) return Status::error(kNotWordRefused);
    if (target == Target::Text && !word && !page)
        return Status::error(word ? kNotWordRefused : kNotPageRefused);
    const std::string ext = *view::getfileext(kind);
    // Each entry gets its own folder, emptied before use and removed after every branch, so output
    // of an earlier run cannot be taken for this run's.
    const fs::path folder = places.scratch / ("conv" + node->record().entryId());
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!fileutil::ensureDir(folder)) return Status::error("cannot create " + folder.string());
    const fs::path file = folder / ("tmp" + ext);
    Status st = writeEntryContent(book, *node, places.content.working, file);
    // Pages need no LibreOffice: their visible text is taken straight from the HTML. Only
    // Target::Text reaches here, since pages were refused for Target::Page above.
    if (st && page) {
        std::string html;
        fileutil::readFile(file, html);
        st = storeText(book, *node, search::pageText(html), places);
    } else if (st && target == Target::Text) {
        std::string text;
        st = office.toText(file, folder / "out", text);
        if (st) st = storeText(book, *node, text, places);
    } else if (st) {
        fs::path html;
        st = office.toPage(file, folder / "out", html);
        if (st) st = storePage(book, *node, html, places);
    }
    fs::remove_all(folder, ec);
    return st;
}

Status blankTemplate(const OfficeProgram& office, const fs::path& folder, bool excel,
                     fs::path& out) {
    out = folder / (excel ? "newe.xls" : "neww.doc");
    std::error_code ec;
    // A non-empty file already in place is reused, so LibreOffice runs only when the file is
    // missing or empty.
    if (fs::is_regular_file(out, ec) && fs::file_size(out, ec) > 0) return Status();
    return office.makeBlank(out);
}

catalog::CatalogNode* addBlankDocument(catalog::CatalogBook& book, catalog::CatalogNode* after,
                                       const fs::path& blank, int number,
                                       const OfficePlaces& places, const std::string& creatorGbk,
                                       Status& status) {
    // "tmp" + number plus the template's extension gives each blank document its own file name.
    const fs::path file =
        places.scratch / ("tmp" + std::to_string(number) + blank.extension().string());
    std::error_code ec;
    fs::create_directories(places.scratch, ec);
    fs::copy_file(blank, file, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        status = Status::error("cannot write " + file.string());
        return nullptr;
    }
    catalog::AddRequest req;
    // Without `after`, the entry goes after the last top-level entry; in an empty book there is no
    // anchor.
    req.selected = after ? after : (book.tree.empty() ? nullptr : book.tree.lastTopLevel());
    req.mode = catalog::AddMode::after;
    req.file = file.string();
    catalog::AddSettings settings;
    settings.creator = creatorGbk;
    settings.now = places.now;
    settings.nameRule = [](std::string_view t) { return view::getmlstr(t); };
    settings.fileNameRule = [](std::string_view p) { return view::getmlstr1(p); };
    catalog::AddResult added = catalog::myaddml(book, req, settings);
    if (!added.node) {
        status = Status::error(added.message.empty() ? "the entry was not added" : added.message);
        fileutil::removeQuietly(file);
        return nullptr;
    }
    const import::StoredContent out =
        import::storeFileAsContent(book, added.node, file, places.content);
    fileutil::removeQuietly(file);
    // The node is returned even when storing its content failed, so callers must check status as
    // well as the pointer.
    status = out.status;
    return added.node;
}

} // namespace qk::office
