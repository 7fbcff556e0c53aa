#pragma once

#include <cstddef>
#include <string>

#include "catalog/catalog_tree.h"
#include "catalog/editing/edit_result.h"

// "目录数统计".
namespace qk::catalog {

struct CatalogCounts {
    std::size_t total = 0;    // entries in the catalog
    std::size_t children = 0; // descendants of the selected entry
    std::size_t before = 0;   // entries before it in tree order (its index)
};

CatalogCounts countEntries(const CatalogTree& tree, const CatalogNode* selected);

// The message "目录总数：" + total, "当前目录的子目录数：" + children, "当前目录前面的目录数："
// + index, one per line (UTF-8). With an empty catalog the refusal "请先新建目录!".
EditResult countsMessage(const CatalogTree& tree, CatalogNode* selected);

} // namespace qk::catalog
