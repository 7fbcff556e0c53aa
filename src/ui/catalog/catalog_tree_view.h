#pragma once

#include <QTreeView>

#include "catalog/editing/marks.h"
#include "catalog/editing/move_entry.h"

// TreeView1: a tree view that reports Ctrl and Shift clicks as marking clicks (the current
// entry stays) and works out where a dragged entry was dropped the catalog's way.
namespace qk::ui {

class CatalogModel;

class CatalogTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit CatalogTreeView(QWidget* parent = nullptr);

    // Where a drop at `pos` (viewport coordinates) lands.
    catalog::DropHit dropHitAt(const QPoint& pos) const;
    // "移动目录(&M)": starts dragging the current entry.
    void startEntryDrag() { startDrag(Qt::MoveAction); }

signals:
    // A click on an entry, with the kind of click; plain clicks are reported too so marks can
    // be cleared.
    void entryClicked(const QModelIndex& index, catalog::ClickKind kind);
    // A drop of a dragged entry at an item (invalid: nowhere).
    void entryDropped(const QModelIndex& source, const QModelIndex& target, catalog::DropHit hit);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace qk::ui
