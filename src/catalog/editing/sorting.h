#pragma once

#include <string_view>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_result.h"

// "目录排序": reorders every level of the catalog at once, children staying under their
// parents, by name in GBK order without regard to ASCII case. Records travel with their nodes
// and node pointers stay valid; observers see one reset.
namespace qk::catalog {

enum class SortOrder { ascending, descending }; // "升序", "降序"

// Case-insensitive GBK comparison of two entry names (<0, 0, >0).
int compareEntryNames(std::string_view a, std::string_view b);

// Sorts the catalog (stable: equal names keep their order). O(n log n + n * depth). The
// catalog is marked changed so the order is not lost when nothing else changes.
EditResult sortCatalog(CatalogBook& book, SortOrder order);

} // namespace qk::catalog
