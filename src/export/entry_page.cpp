/*
 * Produces an entry's exported file in one of two ways. The page writer `getwzfile` can write it,
 * fetching data files through the book. Alternatively, for HTML entries the book can read, the
 * text is returned in memory for the caller to change and write. Both ways first resolve the
 * target name inside the folder and give an empty path when that fails.
 */
#include "export/entry_page.h"

#include <system_error>

#include "catalog/content_kinds.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/content_kind.h"
#include "view/page/entry_pages.h"

namespace qk::exports {

namespace fs = std::filesystem;

std::string pageExtension(int kind) {
    // Only rich text is special-cased; every other kind takes the kind's own extension or "".
    if (kind == catalog::kind::RichText) return ".htm";
    return view::getfileext(kind).value_or("");
}

fs::path exportEntryPage(const ExportBook& book, std::size_t index, const fs::path& folder,
                         std::string_view baseName) {
    const catalog::CatalogNode* node = book.tree ? book.tree->nodeAt(index) : nullptr;
    if (!node || !book.exportable(index)) return {};
    const int kind = node->record().contentKind();
    const std::string ext = view::getfileext(kind).value_or("");
    // `resolveInside` refuses a name that would lead out of `folder`; the result is then an empty
    // path.
    auto page = safepath::resolveInside(folder, std::string(baseName) + ext);
    if (!page || !fileutil::ensureDir(folder)) return {};
    // Adapts the writer's int index to `book.fetch`; it yields false when the book has no fetch.
    view::EntryFileFetch fetch = [&book](int i, const fs::path& target) {
        return book.fetch && book.fetch(static_cast<std::size_t>(i), target);
    };
    const std::string made =
        view::getwzfile(*page, static_cast<int>(index), node->record().dataLength(), kind, true,
                        fetch, {}, {}, book.titleGbk);
    // The writer reports failure as the text "no file"; otherwise it returns the GBK path it
    // wrote.
    if (made == "no file") return {};
    return safepath::fromGbk(made);
}

EntryPage exportEntryPageText(const ExportBook& book, std::size_t index, const fs::path& folder,
                              std::string_view baseName) {
    const catalog::CatalogNode* node = book.tree ? book.tree->nodeAt(index) : nullptr;
    if (node && book.read && node->record().contentKind() == catalog::kind::Html &&
        book.exportable(index)) {
        auto page = safepath::resolveInside(folder, std::string(baseName) + ".htm");
        if (!page) return {};
        std::error_code ec;
        // The folder is created only when it is not already a directory.
        if (!fs::is_directory(folder, ec) && !fileutil::ensureDir(folder)) return {};
        auto text = book.read(index, *page);
        if (!text) return {};
        // Nothing is written here; `text` being set tells the caller to write `path`.
        return {*page, std::move(text)};
    }
    // Other kinds, or books without `read`, are written to disk and come back without text.
    return {exportEntryPage(book, index, folder, baseName), std::nullopt};
}

bool isHtmPage(const fs::path& page) {
    // A substring test, so ".html" names also count.
    return gbk::lower(page.filename().string()).find(".htm") != std::string::npos;
}

} // namespace qk::exports
