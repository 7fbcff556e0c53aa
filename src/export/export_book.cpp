/*
 * Assembles the ExportBook for a book folder on disk. The title and GUID come from the author's
 * start settings, and the folder's own name is the fallback title. The author is taken from the
 * first entry that has a creator, and the page settings come from the folder and the display
 * record. Two callbacks unpack an entry's data file, either to a path or into memory. They capture
 * the tree pointer, a copy of the keys and the folder, so the catalog book must outlive the
 * returned value.
 */
#include "export/export_book.h"

#include <system_error>

#include "shell/book_settings.h"
#include "shell/gbk.h"
#include "shell/start_settings.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "store/entry_read.h"

namespace qk::exports {

namespace fs = std::filesystem;

namespace {
// Display settings record byte that names exported pages after their entries.
constexpr std::size_t kNameAfterEntriesByte = 1100;
} // namespace

ExportBook localExportBook(const fs::path& folder, const catalog::CatalogBook& book,
                           const fs::path& snippetFolder) {
    ExportBook out;
    out.tree = &book.tree;
    const BookSettings settings = loadAuthorBookSettings(folder, StartSettings{});
    if (settings.start) {
        out.titleGbk = settings.start->bookName;
        out.bookGuid = settings.start->bookGuid;
    }
    if (gbk::trim(out.titleGbk).empty()) {
        std::error_code ec;
        // After normalising, a path that ends in a separator has an empty filename, so the parent
        // is used instead: "books/mine/" gives "mine".
        fs::path named = fs::absolute(folder, ec).lexically_normal();
        if (named.filename().empty()) named = named.parent_path();
        out.titleGbk = gbk::fromUtf8(named.filename().string());
    }
    // The book keeps no author of its own; the one who made its entries stands for it.
    for (const catalog::CatalogNode* node : book.tree.order())
        if (!node->record().creator().empty()) {
            out.authorGbk = node->record().creator();
            break;
        }
    out.pages.templatePath = folder / "htmlmodel.htm";
    if (settings.pictures.pageBackground)
        out.pages.backgroundPicture = *settings.pictures.pageBackground;
    out.pages.snippetFolder = snippetFolder;
    const std::string& bytes = settings.display.bytes;
    // Only the value 1 turns this on; a display record shorter than 1101 bytes leaves it off.
    out.pages.nameAfterEntries =
        bytes.size() > kNameAfterEntriesByte && bytes[kNameAfterEntriesByte] == 1;

    const catalog::CatalogTree* tree = &book.tree;
    const pack::Keys keys = book.keys;
    out.fetch = [tree, keys, folder](std::size_t index, const fs::path& target) {
        const catalog::CatalogNode* node = tree->nodeAt(index);
        // Entries with no data length are refused before any file is touched, and so are entries
        // whose data file is not a regular file.
        if (!node || node->record().dataLength() == 0) return false;
        auto dataFile = store::dataFilePath(folder, node->record());
        std::error_code ec;
        if (!dataFile || !fs::is_regular_file(*dataFile, ec)) return false;
        store::CurrentEntry current;
        store::GetComResult r =
            store::getcomfile(target, *dataFile, store::GetPurpose::extract, current, keys);
        // Success needs an ok status, a non-empty result, and the target existing afterwards as a
        // regular file.
        return r.status.ok() && !r.result.empty() && fs::is_regular_file(target, ec);
    };
    out.read = [tree, keys, folder](std::size_t index,
                                    const fs::path& target) -> std::optional<std::string> {
        const catalog::CatalogNode* node = tree->nodeAt(index);
        if (!node || node->record().dataLength() == 0) return std::nullopt;
        auto dataFile = store::dataFilePath(folder, node->record());
        std::error_code ec;
        if (!dataFile || !fs::is_regular_file(*dataFile, ec)) return std::nullopt;
        std::string text;
        store::GetComResult r = store::getcomfileToMemory(target, *dataFile, keys, text);
        // An empty result counts as no content, even when the status is ok.
        if (!r.status || r.result.empty()) return std::nullopt;
        return text;
    };
    return out;
}

} // namespace qk::exports
