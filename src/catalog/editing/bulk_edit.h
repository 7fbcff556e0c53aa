#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "catalog/catalog_tree.h"

// Helpers for edits that touch many siblings at once. Taking a node from the middle of a long
// sibling list shifts the rest, so many single takes would be quadratic; taking every child
// from the back and attaching the survivors again is linear.
namespace qk::catalog {

// Group edits above this many top nodes work in a scratch tree and tell observers one reset
// instead of a notification per node (a reset costs the view its expansion state, so small
// edits keep the per-node path).
inline constexpr std::size_t kBulkEditThreshold = 32;

// Detaches every child of `parent` (nullptr: the top level) of `tree`, in their order.
std::vector<std::unique_ptr<CatalogNode>> takeAllChildren(CatalogTree& tree, CatalogNode* parent);

// Attaches `node` as the last child of `parent` (nullptr: the end of the top level).
CatalogNode* appendChild(CatalogTree& tree, std::unique_ptr<CatalogNode> node, CatalogNode* parent);

} // namespace qk::catalog
