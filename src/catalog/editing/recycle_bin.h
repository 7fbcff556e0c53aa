#pragma once

#include <cstddef>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_result.h"
#include "catalog/editing/marks.h"

// Deleting entries into the recycle bin and the bin's own commands. Entries move between the
// catalog and the bin with their sub-entries and records. Purging tells the caller which entry
// data files to delete (locally and on the server; the content store and the uploader do it).
namespace qk::catalog {

// Deletes the selected entry, or every marked one (one after another, each to the top of the
// bin), with its sub-entries. The result's node is the new current entry: the one after the
// deleted entry in tree order, else the one before it (nullptr when the catalog is now empty).
// Marks are cleared. The UI asks nothing before this command.
EditResult deleteToRecycleBin(CatalogBook& book, CatalogNode* selected, MarkSet& marks);

// "还原": moves the bin entry (with sub-entries) before `anchor` in the catalog (an empty
// catalog: to the top level). Refused when the catalog would exceed its entry limit.
EditResult restoreFromBin(CatalogBook& book, CatalogNode* binNode, CatalogNode* anchor);

// "全部还原": every top-level bin entry, in order, before `anchor`; the bin is then empty and
// every image of the catalog is derived again.
EditResult restoreAllFromBin(CatalogBook& book, CatalogNode* anchor);

// The entries whose data files (and search text "~s") are to be deleted after a purge.
struct BinPurge : EditResult {
    std::vector<EntryRecord> filesToDelete;
    bool saveCatalogNow = false; // "清空" saves the catalog at once
};

// "删除" (after the OK of msg::kAskBinDelete): removes the bin entry with its sub-entries. The
// data files of the entry and its sub-entries go too, except for category references and
// except where another node of the catalog or the bin still uses the same entry id.
BinPurge purgeFromBin(CatalogBook& book, CatalogNode* binNode);

// "清空" (after the OK of msg::kAskBinEmpty): clears the bin; files as for "删除". The UI shows
// msg::kBinDeleting + " " + the running number while it deletes them, then saves the catalog.
BinPurge emptyRecycleBin(CatalogBook& book);

// Whether the full-bin button is shown.
inline bool recycleBinFull(const CatalogBook& book) {
    return !book.recycleBin.empty();
}

} // namespace qk::catalog
