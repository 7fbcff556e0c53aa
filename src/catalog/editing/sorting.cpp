/*
 * Sorts each sibling list of the catalog separately, by lower-cased GBK name, inside a scratch
 * tree that is handed back in one step.
 */
#include "catalog/editing/sorting.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/editing/bulk_edit.h"
#include "catalog/editing/change_mark.h"
#include "shell/gbk.h"

namespace qk::catalog {

namespace {

void sortChildren(CatalogTree& tree, CatalogNode* parent, SortOrder order) {
    // With fewer than two children there is nothing to reorder.
    if ((parent ? parent->childCount() : tree.topLevelCount()) < 2) return;
    std::vector<std::pair<std::string, std::unique_ptr<CatalogNode>>> kids;
    for (auto& kid : takeAllChildren(tree, parent)) {
        // The lower-cased key is computed once per node rather than in every comparison.
        std::string key = gbk::lower(kid->name());
        kids.emplace_back(std::move(key), std::move(kid));
    }
    std::stable_sort(kids.begin(), kids.end(), [order](const auto& a, const auto& b) {
        int c = gbk::compare(a.first, b.first);
        // Descending only flips the test. stable_sort keeps equal names in their old order either
        // way.
        return order == SortOrder::ascending ? c < 0 : c > 0;
    });
    for (auto& kid : kids)
        appendChild(tree, std::move(kid.second), parent);
}

} // namespace

int compareEntryNames(std::string_view a, std::string_view b) {
    return gbk::compare(gbk::lower(a), gbk::lower(b));
}

EditResult sortCatalog(CatalogBook& book, SortOrder order) {
    if (book.tree.empty()) return EditResult::none();
    // Sort in a scratch tree without observers: one reset for the UI instead of a
    // notification per node.
    CatalogTree scratch;
    scratch.adopt(book.tree);
    std::vector<CatalogNode*> parents;
    // Parents are collected before any sorting changes the order list. Nodes with fewer than two
    // children are skipped.
    for (CatalogNode* node : scratch.order())
        if (node->childCount() > 1) parents.push_back(node);
    // The top level has no parent node, so it is sorted separately.
    sortChildren(scratch, nullptr, order);
    for (CatalogNode* p : parents)
        sortChildren(scratch, p, order);
    book.tree.adopt(scratch);
    savemarkzt(book);
    return EditResult::ok();
}

} // namespace qk::catalog
