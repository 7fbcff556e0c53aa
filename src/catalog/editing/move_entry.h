#pragma once

#include <cstddef>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_result.h"

// Moving entries in the catalog (`Treemove`), dropping them, the move buttons, and copying
// between trees (`treeitemmove`). A node moves with its sub-entries and records; node pointers
// stay valid, so the current entry follows the node it points at. Every move refreshes the
// images of the former and the new parent and marks the catalog changed.
namespace qk::catalog {

// The attach modes of `Treemove`.
enum class MoveMode {
    addSibling = 0,   // last sibling of the target
    addChild = 2,     // last child of the target
    insertBefore = 4, // just before the target
};

// `Treemove(node, target, mode)`. Without a target the node goes to the end of the top level.
// A move onto itself or into its own sub-entries does nothing.
EditResult Treemove(CatalogBook& book, CatalogNode* node, CatalogNode* target, MoveMode mode);

// Where a dragged entry was dropped, as the tree view's hit test tells it.
enum class DropHit {
    label,        // on the item's text
    rightOfLabel, // to the right of the text
    button,       // on the expand button
    icon,         // on the item's image
    indent,       // in the indentation
    nowhere,      // below the last item
};

// The drop position decides the mode: label or right of it -> child; button, icon or indent
// -> before the item; nowhere -> after the last node.
MoveMode dropMode(DropHit hit);
// Drops `node` on `target` (nullptr with DropHit::nowhere).
EditResult dropEntry(CatalogBook& book, CatalogNode* node, CatalogNode* target, DropHit hit);

// Whether a mouse press on the entry may start a drag (record byte 169 clear).
bool canStartDrag(const CatalogNode* node);

// The move buttons. A missing sibling or parent does nothing. The result's node is the entry
// that stays selected (always `node`).
EditResult moveUp(CatalogBook& book, CatalogNode* node);     // before the previous sibling
EditResult moveDown(CatalogBook& book, CatalogNode* node);   // next sibling moved before it
EditResult moveLeft(CatalogBook& book, CatalogNode* node);   // one level out, after the parent
EditResult moveRight(CatalogBook& book, CatalogNode* node);  // last child of previous sibling
EditResult moveTop(CatalogBook& book, CatalogNode* node);    // first among its siblings
EditResult moveBottom(CatalogBook& book, CatalogNode* node); // last among its siblings

// `treeitemmove`: copies `node` (with its sub-entries unless `withSubEntries` is false, as for
// the bookmark tree) into `target`, relative to `anchor`: attach 1 inserts before the anchor
// (without anchor: first at the top level), another non-zero value adds as the anchor's last
// child, 0 as its last sibling (without anchor: last at the top level). Without
// `copyRecords` the copies get empty records. Returns the new node. Images are derived.
CatalogNode* treeitemmove(const CatalogNode& node, CatalogTree& target, bool copyRecords,
                          int attach, CatalogNode* anchor, bool withSubEntries = true);

// `getchildnum`: the number of nodes below `node`.
std::size_t getchildnum(const CatalogNode* node);

} // namespace qk::catalog
