/*
 * Builds the view of the open book that the exports read. A local book goes to localExportBook
 * with the snippets folder, or with an empty path when there is no temp folder. A reader-mode book
 * gets a pointer to the tree, the title and two closures, mayExport and fetch, that check each
 * entry and pull its data through the reader session.
 */
#include "ui/export/export_source.h"

#include <system_error>

#include "catalog/properties/read_check.h"
#include "store/entry_open.h"
#include "ui/reader/reader_session.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace fs = std::filesystem;

std::optional<exports::ExportBook> exportBookOf(const BookSession& session,
                                                const FolderSet& folders) {
    catalog::CatalogBook* book = session.book();
    if (!book) return std::nullopt;
    const fs::path snippets = folders.temp.empty() ? fs::path() : folders.temp / "inifile";
    if (session.isLocal()) return exports::localExportBook(session.folder(), *book, snippets);

    ReaderSession* reader = session.reader();
    if (!reader) return std::nullopt;
    exports::ExportBook out;
    out.tree = &book->tree;
    out.titleGbk = reader->book().bookName();
    out.readerMode = true;
    const catalog::SessionRights rights = reader->sessionRights();
    const catalog::CatalogTree* tree = &book->tree;
    // The rights are captured as they are at this call and the tree by pointer, so the view must
    // not outlive the open book.
    out.mayExport = [rights, tree](std::size_t index) {
        const catalog::CatalogNode* node = tree->nodeAt(index);
        if (!node || node->record().points() > 0 || node->record().hasPassword()) return false;
        return catalog::canreaddata(rights, *tree, true, index).allowed();
    };
    const pack::Keys keys = book->keys;
    // fetch repeats the mayExport check before downloading. It succeeds only when getcomfile is ok
    // and target is then a regular file; the error_code keeps is_regular_file from throwing.
    out.fetch = [reader, keys, allowed = out.mayExport](std::size_t index, const fs::path& target) {
        if (!allowed(index)) return false;
        fs::path dataFile;
        if (!reader->fetchDataFile(static_cast<int>(index), dataFile) || dataFile.empty())
            return false;
        store::CurrentEntry current;
        const store::GetComResult r =
            store::getcomfile(target, dataFile, store::GetPurpose::extract, current, keys);
        std::error_code ec;
        return r.status.ok() && fs::is_regular_file(target, ec);
    };
    return out;
}

} // namespace qk::ui
