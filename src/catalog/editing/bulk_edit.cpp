/*
 * Detaches all children of a parent and appends nodes at the end of a sibling list. Both work only
 * at the back of a list, so no remaining sibling shifts.
 */
#include "catalog/editing/bulk_edit.h"

#include <algorithm>

namespace qk::catalog {

std::vector<std::unique_ptr<CatalogNode>> takeAllChildren(CatalogTree& tree, CatalogNode* parent) {
    std::size_t n = parent ? parent->childCount() : tree.topLevelCount();
    std::vector<std::unique_ptr<CatalogNode>> kids;
    kids.reserve(n);
    while (n-- > 0) {
        CatalogNode* last = parent ? parent->lastChild() : tree.lastTopLevel();
        kids.push_back(tree.take(last));
    }
    // The children were taken last-first (C, B, A); reversing restores their tree order A, B, C.
    std::reverse(kids.begin(), kids.end());
    return kids;
}

CatalogNode* appendChild(CatalogTree& tree, std::unique_ptr<CatalogNode> node,
                         CatalogNode* parent) {
    return tree.attach(std::move(node), parent, parent ? Attach::AddChild : Attach::Add);
}

} // namespace qk::catalog
