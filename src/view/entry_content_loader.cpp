/*
 * Produces the file to display for a catalog entry by unpacking the entry's data file into a
 * working file. The data file comes from the fetch callback when one is set, otherwise from the
 * book's working folder. The working file's path is built from the temporary data folder, the book
 * id and the display extension. The shared current-entry header is reset first and filled by
 * getcomfile, and the returned content carries fields read from it. Failures return an empty
 * result, and most of them also set error_.
 */
#include "view/entry_content_loader.h"

#include "shell/file_util.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "view/content_kind.h"

namespace qk::view {

namespace fs = std::filesystem;

view::EntryContent EntryContentLoader::getwebdatafile(int index) {
    error_.clear();
    view::EntryContent out;
    const catalog::CatalogNode* node =
        tree_ ? tree_->nodeAt(static_cast<std::size_t>(index)) : nullptr;
    if (!node) return out;
    const catalog::EntryRecord& record = node->record();
    // Reset before the later early returns, so even an entry shown as empty leaves a fresh header
    // for this record.
    current_ = store::CurrentEntry{store::EntryHeader::fresh(record), 0};
    const std::optional<std::string> ext = view::displayExtension(record.contentKind());
    if (ext->empty()) return out;

    std::string why;
    std::optional<fs::path> dataFile;
    if (folders_.fetchDataFile) {
        fs::path fetched;
        if (Status st = folders_.fetchDataFile(index, fetched); !st) {
            error_ = st.message();
            return out;
        }
        // An ok status without a file means the reader declined: nothing is shown and no error is
        // recorded.
        if (fetched.empty()) return out;
        dataFile = fetched;
    } else {
        dataFile = store::dataFilePath(folders_.working, record, &why);
    }
    if (!dataFile) {
        error_ = why;
        return out;
    }
    std::error_code ec;
    if (!fs::is_regular_file(*dataFile, ec)) {
        error_ = "the entry data file is missing: " + dataFile->string();
        return out;
    }
    const auto working = store::workingFilePath(folders_.tempData, folders_.bookIdGbk, record, *ext,
                                                folders_.readerMode, &why);
    if (!working) {
        error_ = why;
        return out;
    }
    // An existing working file is kept, and getcomfile then only reads the header and save time
    // instead of extracting again.
    const bool reuse = fs::is_regular_file(*working, ec);
    if (!reuse && !fileutil::ensureDir(working->parent_path())) {
        error_ = "cannot create " + working->parent_path().string();
        return out;
    }
    store::GetComResult r = store::getcomfile(
        *working, *dataFile, reuse ? store::GetPurpose::headerAndTime : store::GetPurpose::extract,
        current_, folders_.keys);
    if (!r.status) {
        error_ = r.status.message();
        // The failed call may have partly filled the header, so it is set back to the fresh one.
        current_ = store::CurrentEntry{store::EntryHeader::fresh(record), 0};
        return out;
    }
    if (!reuse && r.result.empty()) {
        // A data file without a main file: the entry shows as empty.
        return out;
    }
    out.file = *working;
    const auto& h = current_.header.bytes();
    // Bytes 4 to 7 are read as a little-endian 32-bit value: bytes 0x10 0x00 0x00 0x00 give 16.
    out.headerField4 = static_cast<std::int32_t>(h[4] | (h[5] << 8) | (h[6] << 16) |
                                                 (static_cast<std::uint32_t>(h[7]) << 24));
    out.headerByte14 = h[14];
    out.headerByte78 = h[78];
    return out;
}

} // namespace qk::view
