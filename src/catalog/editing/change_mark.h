#pragma once

#include "catalog/catalog_book.h"

namespace qk::catalog {

// `savemarkzt`: the one routine every command that changes a record or the tree ends with. It
// sets the catalog-changed and changes-not-uploaded flags; observers of the tree have already
// been told about the edit itself by the tree.
inline void savemarkzt(CatalogBook& book) {
    book.markChanged();
}

} // namespace qk::catalog
