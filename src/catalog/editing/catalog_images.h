#pragma once

#include <cstdint>

#include "catalog/catalog_tree.h"
#include "catalog/entry_record.h"

// Catalog images: which picture of the catalog's image list a node shows.
namespace qk::catalog {

inline constexpr int kImageBranch = 1;  // a node with children and no chosen icon
inline constexpr int kImageDefault = 2; // a leaf of a kind without its own picture
inline constexpr int kImageMarked = 37; // marked for a group operation

// True for record icon values the author chose (built-in 3..12, the book's own 22..36).
bool isChosenIcon(int recordIcon);

// `treeinitb1`: the image a node shows, from its record and whether it has children.
int treeinitb1(const EntryRecord& record, bool hasChildren);

// The selected image: the chosen selected icon of the record, else the image itself.
int selectedImageFor(const EntryRecord& record, int image);

// Derives both images of the node again (clears a mark).
void deriveImage(CatalogNode* node);

// After a structural edit: an automatic image (below 3) is derived again, so a parent that
// gained or lost its last child shows the right picture; chosen icons and marks stay.
void refreshImage(CatalogNode* node);

// Derives the images of `top` and every node below it.
void deriveImages(CatalogNode* top);
// Derives the images of every node of the tree (after loading or restoring everything).
void deriveAllImages(CatalogTree& tree);

} // namespace qk::catalog
