#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/book_header.h"
#include "catalog/catalog_tree.h"
#include "packing/pack_keys.h"

// The catalog state of the open book, as the main window keeps it: the catalog tree, the
// recycle bin, the bookmark tree, the book header, the catalog time and the change flags.
namespace qk::catalog {

struct CatalogBook {
    CatalogTree tree;       // the catalog (TreeView1)
    CatalogTree recycleBin; // TreeView4
    CatalogTree bookmarks;  // the bookmark tree, saved by savesqmldata
    BookHeader header;
    // Catalog time read at load; a new book starts from the program's start time. Each save
    // stores this + 0.01 day and keeps that as the new catalog time.
    double catalogTime = 0;
    bool catalogChanged = false; // makes the next savemldata write
    bool notUploaded = false;    // changes not yet uploaded
    bool readerMode = false;     // every catalog file counts as the start catalog unless set
    int startNumber = 0;         // catalog number loaded first ("startbh")
    pack::Keys keys = pack::kDefaultBookKeys;
    std::vector<std::filesystem::path> loadedFiles; // catalog files loaded this session

    std::uint64_t changes = 0; // counts markChanged(): a save knows whether edits came after

    // Every change of a record or of the tree ends here.
    void markChanged() {
        catalogChanged = true;
        notUploaded = true;
        ++changes;
    }
};

} // namespace qk::catalog
