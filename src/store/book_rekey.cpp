/*
 * Repacks an open book under new keys. Each entry's data file is unpacked with the old keys into
 * the scratch folder and saved again with the new ones. Then the catalog is saved with the new
 * keys, and finally the keys file is written, in that order.
 */
#include "store/book_rekey.h"

#include <system_error>

#include "shell/safe_path.h"
#include "store/change_flags.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "store/entry_save.h"

namespace qk::store {

namespace fs = std::filesystem;

Status rekeyBook(const catalog::BookFolder& folder, catalog::CatalogBook& book, pack::Keys to,
                 const fs::path& scratch) {
    const pack::Keys from = book.keys;
    std::error_code ec;
    for (catalog::CatalogNode* node : book.tree.order()) {
        catalog::EntryRecord& rec = node->record();
        const auto dataFile = dataFilePath(folder.folder(), rec);
        // Entries without a data file have nothing to repack.
        if (!dataFile || !fs::is_regular_file(*dataFile, ec)) continue;
        // Cleared before each entry so that no earlier entry's files remain beside the new one.
        fs::remove_all(scratch, ec);
        fs::create_directories(scratch, ec);
        CurrentEntry current;
        const fs::path target = scratch / safepath::fromGbk(rec.entryId());
        GetComResult got = getcomfile(target, *dataFile, GetPurpose::extract, current, from);
        if (!got.status) {
            // Repacked by an earlier run that stopped before the catalog was saved.
            CurrentEntry probe;
            if (getcomfile(target, *dataFile, GetPurpose::extract, probe, to).status) continue;
            // Reached only when neither key set unpacks the file; book.keys is still the old set,
            // so a rerun starts from the same keys.
            return got.status;
        }
        if (got.result.empty()) continue; // saved without content
        const fs::path resources = safepath::fromGbk(getnoextfile(safepath::toGbk(got.result), 1));
        ChangeFlags flags;
        SaveContext ctx;
        ctx.dataFile = *dataFile;
        ctx.keys = to;
        const SaveOutcome out =
            saveMainFile(rec, current, flags, got.result, resources, rec.contentKind(), ctx);
        if (!out.ok()) return out.status;
    }
    fs::remove_all(scratch, ec);
    book.keys = to;
    book.markChanged();
    if (Status st = catalog::savemldata(book, folder.location(), 0); !st) return st;
    return folder.saveKeys(to);
}

} // namespace qk::store
