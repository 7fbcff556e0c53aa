/*
 * Marks nodes for group operations by setting both images to the mark image; a mark is cleared by
 * deriving the images again. MarkSet remembers whether anything was marked, so clearing and
 * listing can skip the scan. It also keeps the index of the last marked entry.
 */
#include "catalog/editing/marks.h"

#include <utility>

#include "catalog/editing/catalog_images.h"
#include "catalog/editing/tree_walk.h"

namespace qk::catalog {

bool isMarked(const CatalogNode* node) {
    return node && node->imageIndex == kImageMarked;
}

void MarkSet::mark(CatalogTree& tree, CatalogNode* node) {
    // Marking twice does nothing, so overlapping Ctrl and Shift clicks do not notify twice.
    if (!node || isMarked(node)) return;
    node->imageIndex = kImageMarked;
    node->selectedImageIndex = kImageMarked;
    anyMarked_ = true;
    tree.recordChanged(node);
}

EditResult MarkSet::click(CatalogTree& tree, CatalogNode* current, CatalogNode* clicked,
                          ClickKind kind, bool mayEdit) {
    if (!mayEdit || !inTree(tree, clicked)) return EditResult::none(clicked);
    // A current entry no longer in the tree is dropped. Ctrl then marks only the clicked entry,
    // and Shift starts its range at the clicked entry.
    if (!inTree(tree, current)) current = nullptr;
    switch (kind) {
    case ClickKind::plain: {
        bool had = anyMarked_;
        clear(tree);
        // Reported as done only when there were marks to clear.
        return had ? EditResult::ok(clicked) : EditResult::none(clicked);
    }
    case ClickKind::ctrl:
        mark(tree, clicked);
        mark(tree, current);
        lastMarked_ = static_cast<long>(tree.indexOf(clicked));
        return EditResult::ok(clicked);
    case ClickKind::shift: {
        std::size_t from = tree.indexOf(current ? current : clicked);
        std::size_t to = tree.indexOf(clicked);
        if (from == static_cast<std::size_t>(-1)) from = to;
        // The range runs in tree order either way: clicking index 2 while the current entry is at
        // 7 marks 2 through 7.
        if (from > to) std::swap(from, to);
        for (std::size_t i = from; i <= to; ++i) {
            CatalogNode* n = tree.nodeAt(i);
            if (n->record().passwordMarker() < kShiftSkipMarker) mark(tree, n);
        }
        lastMarked_ = static_cast<long>(tree.indexOf(clicked));
        return EditResult::ok(clicked);
    }
    }
    return EditResult::none(clicked);
}

std::vector<CatalogNode*> MarkSet::marked(const CatalogTree& tree) const {
    std::vector<CatalogNode*> out;
    if (!anyMarked_) return out;
    for (CatalogNode* n : tree.order())
        if (isMarked(n)) out.push_back(n);
    return out;
}

void MarkSet::clear(CatalogTree& tree) {
    if (anyMarked_) {
        for (CatalogNode* n : tree.order()) {
            if (!isMarked(n)) continue;
            deriveImage(n);
            tree.recordChanged(n);
        }
    }
    reset();
}

} // namespace qk::catalog
