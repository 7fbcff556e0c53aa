#pragma once

#include <string_view>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_result.h"

namespace qk::catalog {

// The end of in-place editing of an entry's name: the new name (GBK) is stored without line
// breaks (they would break the tree text) and trimmed, and the catalog is marked changed. An
// empty name is ignored (outcome nothing; the old name stays), as is the same name again.
EditResult renameEntry(CatalogBook& book, CatalogNode* node, std::string_view newName);

} // namespace qk::catalog
