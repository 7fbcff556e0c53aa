/*
 * Chooses the list image a catalog node shows. An icon chosen in the record wins, a node with
 * children shows the branch image, and a leaf shows a picture picked by its content kind. The
 * derive functions write both images onto one node, a subtree or the whole tree.
 */
#include "catalog/editing/catalog_images.h"

#include "catalog/editing/tree_walk.h"

namespace qk::catalog {

bool isChosenIcon(int recordIcon) {
    return (recordIcon >= 3 && recordIcon <= 12) || (recordIcon >= 22 && recordIcon <= 36);
}

int treeinitb1(const EntryRecord& record, bool hasChildren) {
    int icon = record.imageIndex();
    if (isChosenIcon(icon)) return icon;
    // Having children overrides the content kind but not a chosen icon.
    if (hasChildren) return kImageBranch;
    switch (record.contentKind()) {
    case 2:
    case 42:
        return 14;
    case 3:
    case 43:
        return 13;
    case 4:
        return 16;
    case 5:
        return 17;
    case 6:
        return 18;
    case 7:
    case 47:
        return 15;
    case 11:
        return 19;
    case 12:
        return 20;
    case 16:
        return 21;
    default:
        return kImageDefault;
    }
}

int selectedImageFor(const EntryRecord& record, int image) {
    int sel = record.selectedImageIndex();
    return isChosenIcon(sel) ? sel : image;
}

void deriveImage(CatalogNode* node) {
    if (!node) return;
    node->imageIndex = treeinitb1(node->record(), node->hasChildren());
    node->selectedImageIndex = selectedImageFor(node->record(), node->imageIndex);
}

void refreshImage(CatalogNode* node) {
    // Images 3 and above are chosen icons or the mark (37), so only automatic images are computed
    // again.
    if (node && node->imageIndex < 3) deriveImage(node);
}

void deriveImages(CatalogNode* top) {
    forEachInSubtree(top, [](CatalogNode* n) { deriveImage(n); });
}

void deriveAllImages(CatalogTree& tree) {
    for (CatalogNode* n : tree.order())
        deriveImage(n);
}

} // namespace qk::catalog
