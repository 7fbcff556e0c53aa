/*
 * Makes and saves search text files for catalog entries. buildSearchTexts walks a range of the
 * tree order and filters entries by kind and by needsSearchText. indexText gets each entry's text:
 * page text from its decoded main file, or, for documents, LibreOffice text made from a scratch
 * copy. savesearchdataweb then writes the file, stamps the record and marks the tree node and the
 * book changed. A failure counts as skipped with an "index: message" warning, and the cancel
 * callback is polled after each processed entry.
 */
#include "search/search_index.h"

#include "packing/raw_file.h"
#include "search/entry_text.h"
#include "search/search_text_file.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/safe_path.h"
#include "store/data_file.h"

namespace qk::search {

namespace fs = std::filesystem;

namespace {

// The entry's data header as its data file holds it; a fresh one when it has none.
store::EntryHeader headerOf(const catalog::EntryRecord& record, const fs::path& dataFile) {
    // When the data file cannot be opened or its prefix cannot be read, a fresh header built from
    // the record is used instead.
    pack::RawFile raw(dataFile, pack::RawFile::Open::read);
    store::DataFilePrefix prefix;
    if (raw.isOpen() && readDataFilePrefix(raw, prefix)) return prefix.header;
    return store::EntryHeader::fresh(record);
}

} // namespace

Status savesearchdataweb(catalog::CatalogBook& book, catalog::CatalogNode& node, std::size_t index,
                         const fs::path& working, std::string_view textGbk, double now) {
    std::string why;
    auto dataFile = store::dataFilePath(working, node.record(), &why);
    if (!dataFile) return Status::error(why);
    // A zero `now` means the current time, so the file and the record carry the same time.
    if (now == 0) now = dtime::now();
    const store::EntryHeader header = headerOf(node.record(), *dataFile);
    // The record is stamped only after the write succeeds, so a failed write leaves the record and
    // the catalog unchanged.
    if (Status st =
            writeSearchTextFile(searchTextPath(*dataFile), header, textGbk, index, book.keys, now);
        !st)
        return st;
    markSearchTextMade(node.record(), now);
    book.tree.recordChanged(&node);
    book.markChanged();
    return Status();
}

bool needsSearchText(const catalog::CatalogNode& node, const fs::path& working, bool documents) {
    const int k = node.record().contentKind();
    const bool page = isIndexedKind(k) && !isDocumentKind(k);
    // Pages are indexed always; documents only when `documents` is set.
    if (!page && !(documents && isDocumentKind(k))) return false;
    auto dataFile = store::dataFilePath(working, node.record());
    std::error_code ec;
    // An entry whose data file is not on disk is skipped. An existing search text file means the
    // entry is done.
    if (!dataFile || !fs::is_regular_file(*dataFile, ec)) return false;
    return !fs::exists(searchTextPath(*dataFile), ec);
}

Status indexText(const catalog::CatalogNode& node, const fs::path& working, const pack::Keys& keys,
                 const IndexOptions& options, std::string& textGbk) {
    std::string why;
    auto dataFile = store::dataFilePath(working, node.record(), &why);
    if (!dataFile) return Status::error(why);
    std::string content;
    std::string name;
    if (Status st = readMainFile(*dataFile, keys, content, &name); !st) return st;
    const int k = node.record().contentKind();
    // Every kind that is not a document is treated as a page.
    if (!isDocumentKind(k)) {
        textGbk = pageText(content);
        return Status();
    }
    if (!options.office || !options.office->available())
        return Status::error("LibreOffice is not installed");
    // The document keeps its stored name's extension, which tells LibreOffice its format.
    std::string ext = fs::path(safepath::fromGbk(name)).extension().string();
    // An extension longer than 8 characters, counting its dot, is dropped: "report.docx" gives
    // "document.docx", and a longer one gives plain "document".
    if (ext.size() > 8) ext.clear();
    const fs::path file = options.scratch / ("document" + ext);
    if (!fileutil::ensureDir(options.scratch)) return Status::error("cannot create scratch folder");
    if (Status st = fileutil::writeFileAtomic(file, content); !st) return st;
    Status st = options.office->toText(file, textGbk);
    // The scratch copy is removed whether or not the conversion succeeded.
    fileutil::removeQuietly(file);
    return st;
}

IndexResult buildSearchTexts(catalog::CatalogBook& book, const fs::path& working,
                             const IndexOptions& options) {
    IndexResult out;
    if (book.tree.empty()) return out;
    // The default range is the whole tree. The empty check above keeps size() - 1 from wrapping.
    const ScanRange range = options.range.value_or(ScanRange{0, book.tree.size() - 1});
    const auto& order = book.tree.order();
    // A range end past the tree is clipped by the size test.
    for (std::size_t i = range.first; i <= range.last && i < order.size(); ++i) {
        catalog::CatalogNode& node = *order[i];
        const int k = node.record().contentKind();
        // Documents need options.documents and pages need options.pages.
        if (isDocumentKind(k) ? !options.documents : !options.pages) continue;
        if (!needsSearchText(node, working, options.documents)) continue;
        if (options.progress) options.progress(i, node);
        std::string text;
        Status st = indexText(node, working, book.keys, options, text);
        // Saving runs only when the text was obtained; either failure lands in the same warning.
        if (st) st = savesearchdataweb(book, node, i, working, text, options.now);
        if (st) {
            ++out.written;
        } else {
            ++out.skipped;
            out.warnings.push_back(std::to_string(i) + ": " + st.message());
        }
        // Entries passed over by the filters do not poll cancellation.
        if (options.cancelled && options.cancelled()) {
            out.completed = false;
            break;
        }
    }
    return out;
}

} // namespace qk::search
