#pragma once

#include <cstddef>
#include <vector>

#include "catalog/catalog_tree.h"
#include "catalog/editing/edit_result.h"

// Marks for group operations (delete, numbering): a marked node shows image 37. The set keeps
// the index of the last marked entry (-1 = no group operation in progress).
namespace qk::catalog {

enum class ClickKind { plain, ctrl, shift };

// Record byte 98 at or above this keeps an entry out of Shift-range marking.
inline constexpr std::uint8_t kShiftSkipMarker = 21;

bool isMarked(const CatalogNode* node);

class MarkSet {
public:
    // A click on `clicked` while `current` is the current entry. Applies only when the user may
    // edit the clicked entry (`mayEdit`): Ctrl marks the clicked and the current entry; Shift
    // marks every entry from the current to the clicked one in tree order, except those whose
    // record byte 98 is 21 or more; a plain click clears every mark (images derived again).
    EditResult click(CatalogTree& tree, CatalogNode* current, CatalogNode* clicked, ClickKind kind,
                     bool mayEdit);

    // Marked nodes in tree order (O(n); empty without a scan when nothing was marked).
    std::vector<CatalogNode*> marked(const CatalogTree& tree) const;
    bool any() const { return anyMarked_; }
    // Index of the last marked entry, -1 when no group operation is in progress.
    long lastMarked() const { return lastMarked_; }
    bool groupInProgress() const { return lastMarked_ >= 0; }
    // Clears every mark of the tree.
    void clear(CatalogTree& tree);
    // Forgets the state after the tree was replaced (marks went with the old nodes).
    void reset() {
        anyMarked_ = false;
        lastMarked_ = -1;
    }

private:
    void mark(CatalogTree& tree, CatalogNode* node);
    bool anyMarked_ = false;
    long lastMarked_ = -1;
};

} // namespace qk::catalog
