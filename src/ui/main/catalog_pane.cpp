/*
 * Builds the left pane: a tab widget with four numbered pages, each given a vertical layout, with
 * the catalog tree placed on the first page and driven by a CatalogCommands object tied to the
 * given book session. page() maps the 1-based page numbers onto tab indexes, clear() hands the
 * commands no book and returns to the first page, and setItemHeight() swaps in a row-height
 * delegate.
 */
#include "ui/main/catalog_pane.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_tree_view.h"
#include "ui/main/main_texts.h"
#include "ui/widgets/row_height_delegate.h"

namespace qk::ui {

CatalogPane::CatalogPane(QWidget* parent, BookSession* session) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(pages_);

    // Pages are added in order 1..4, so tab index n-1 is page n; each gets its own layout so that
    // page(1)->layout() can take the tree below.
    for (int n = 1; n <= 4; ++n) {
        auto* sheet = new QWidget(pages_);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(n));
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(2, 2, 2, 2);
        pages_->addTab(sheet, texts::tabCaption(n));
    }

    // The CatalogTreeView-typed pointer is kept for CatalogCommands, which needs more than the
    // QTreeView stored in tree_.
    auto* catalogView = new CatalogTreeView(page(1));
    tree_ = catalogView;
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->header()->hide();
    tree_->setUniformRowHeights(true);
    page(1)->layout()->addWidget(tree_);
    // `session` is passed through as given, including when it is null.
    commands_ = new CatalogCommands(catalogView, this, session);
}

QWidget* CatalogPane::page(int number) const {
    // Example: page(1) gives widget(0) and page(4) gives widget(3); page(0) or page(5) gives
    // nullptr.
    return (number >= 1 && number <= pages_->count()) ? pages_->widget(number - 1) : nullptr;
}

void CatalogPane::clear() {
    commands_->setBook(nullptr);
    pages_->setCurrentIndex(0);
}

void CatalogPane::setItemHeight(int pixels) {
    auto* old = tree_->itemDelegate();
    // The new delegate is parented to the tree, so the tree owns it. The old one is removed only
    // when the tree owned it, and deleteLater waits until control returns to the event loop.
    tree_->setItemDelegate(new RowHeightDelegate(pixels, tree_));
    if (old && old->parent() == tree_) old->deleteLater();
}

} // namespace qk::ui
