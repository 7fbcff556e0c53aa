#pragma once

#include <vector>

#include "catalog/catalog_tree.h"

// Iterative walks over a subtree through the tree's public API (no recursion, so a deep
// catalog cannot exhaust the stack).
namespace qk::catalog {

// Calls fn(node) for `top` and every node below it, in tree order.
template <typename Fn> void forEachInSubtree(CatalogNode* top, Fn&& fn) {
    if (!top) return;
    std::vector<CatalogNode*> stack{top};
    while (!stack.empty()) {
        CatalogNode* n = stack.back();
        stack.pop_back();
        fn(n);
        for (std::size_t i = n->childCount(); i-- > 0;)
            stack.push_back(n->child(i));
    }
}

// Same for the nodes below `top` only.
template <typename Fn> void forEachDescendant(CatalogNode* top, Fn&& fn) {
    if (!top) return;
    for (std::size_t i = 0; i < top->childCount(); ++i)
        forEachInSubtree(top->child(i), fn);
}

// Whether `node` belongs to `tree` (commands refuse nodes of another tree: detaching one
// through the wrong tree would corrupt both trees' counts).
inline bool inTree(const CatalogTree& tree, const CatalogNode* node) {
    return node && tree.indexOf(node) != static_cast<std::size_t>(-1);
}

// Every node of a tree in tree order.
template <typename Fn> void forEachNode(const CatalogTree& tree, Fn&& fn) {
    for (std::size_t i = 0; i < tree.topLevelCount(); ++i)
        forEachInSubtree(tree.topLevel(i), fn);
}

} // namespace qk::catalog
