/*
 * Counts entries for the statistics message: the total, the selected entry's descendants and its
 * index in tree order.
 */
#include "catalog/editing/counts.h"

#include "catalog/editing/edit_messages.h"

namespace qk::catalog {

CatalogCounts countEntries(const CatalogTree& tree, const CatalogNode* selected) {
    CatalogCounts c;
    c.total = tree.size();
    if (selected) {
        c.children = selected->descendantCount();
        std::size_t at = tree.indexOf(selected);
        // An entry that is not found (index -1) counts as having none before it. With no
        // selection, children and before stay 0.
        c.before = at == static_cast<std::size_t>(-1) ? 0 : at;
    }
    return c;
}

EditResult countsMessage(const CatalogTree& tree, CatalogNode* selected) {
    if (tree.empty()) return EditResult::refuse(msg::kNoEntries);
    CatalogCounts c = countEntries(tree, selected);
    std::string text = std::string(msg::kCountTotal) + std::to_string(c.total) + "\n" +
                       msg::kCountChildren + std::to_string(c.children) + "\n" + msg::kCountBefore +
                       std::to_string(c.before);
    // Reported as `nothing`: the message is shown, but the catalog did not change.
    return {EditOutcome::nothing, std::move(text), selected};
}

} // namespace qk::catalog
