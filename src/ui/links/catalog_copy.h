#pragma once

#include <Qt>

class QTreeWidget;

namespace qk::view {
class LinkCatalog;
}

namespace qk::ui {

// Item data role holding an entry's id (its base name) in a catalog copy.
inline constexpr int kCatalogCopyIdRole = Qt::UserRole + 1;

// Fills `tree` with a copy of the catalog (`TreeView2`, `TreeView3`): entries in catalog order
// under their parents, expanded. A null catalog leaves the tree empty.
void fillCatalogCopy(QTreeWidget* tree, const view::LinkCatalog* catalog);

} // namespace qk::ui
