#pragma once

// Observers of a catalog tree: the UI adapts these notifications to its item model. Observers
// are not owned by the tree; remove one before it is destroyed.
namespace qk::catalog {

class CatalogNode;

enum CatalogChange : unsigned {
    kChangeStructure = 1u << 0, // nodes added, removed or moved
    kChangeName = 1u << 1,      // a node was renamed
    kChangeRecord = 1u << 2,    // a node's record was edited
    kChangeReset = 1u << 3,     // the whole tree was replaced (load, clear)
};

class CatalogObserver {
public:
    virtual ~CatalogObserver() = default;
    // Before a removal, a move or a reset: `node` is the node about to go (nullptr for a
    // reset), still at its old place.
    virtual void catalogAboutToChange(unsigned flags, const CatalogNode* node) {
        (void)flags;
        (void)node;
    }
    // `node` is the node concerned (the new node, the renamed node, the moved node), or
    // nullptr for a reset or a removal.
    virtual void catalogChanged(unsigned flags, const CatalogNode* node) = 0;
};

} // namespace qk::catalog
