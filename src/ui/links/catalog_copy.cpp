/*
 * Rebuilds a tree widget from a link catalog in one pass, naming each item with the entry's
 * decoded name and storing its base name under kCatalogCopyIdRole.
 */
#include "ui/links/catalog_copy.h"

#include <QTreeWidget>
#include <map>
#include <optional>

#include "ui/app/gbk_text.h"
#include "view/links/link_resolver.h"

namespace qk::ui {

void fillCatalogCopy(QTreeWidget* tree, const view::LinkCatalog* catalog) {
    tree->clear();
    if (!catalog) return;
    // The catalog's absolute order lists every parent before its children.
    std::map<int, QTreeWidgetItem*> items;
    for (int i = 0; i < catalog->count(); ++i) {
        QTreeWidgetItem* item = nullptr;
        const std::optional<int> parent = catalog->parent(i);
        // An entry whose parent is absent or not yet seen goes to the top level instead.
        auto p = parent ? items.find(*parent) : items.end();
        if (p != items.end())
            item = new QTreeWidgetItem(p->second);
        else
            item = new QTreeWidgetItem(tree);
        item->setText(0, fromGbk(catalog->name(i)));
        item->setData(0, kCatalogCopyIdRole, fromGbk(catalog->baseName(i)));
        items[i] = item;
    }
    tree->expandAll();
}

} // namespace qk::ui
