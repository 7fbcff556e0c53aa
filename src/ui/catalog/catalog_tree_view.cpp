/*
 * A catalog tree view that reports clicks and drops as signals instead of letting Qt move rows
 * itself. Presses emit entryClicked with a plain, ctrl or shift kind. A drop emits entryDropped
 * with the dragged node's index, the index under the cursor and the part of that row that was hit,
 * as worked out by dropHitAt(). Drops whose data the CatalogModel does not recognise are ignored.
 */
#include "ui/catalog/catalog_tree_view.h"

#include <QDropEvent>
#include <QMouseEvent>

#include "ui/catalog/catalog_model.h"

namespace qk::ui {

CatalogTreeView::CatalogTreeView(QWidget* parent) : QTreeView(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

catalog::DropHit CatalogTreeView::dropHitAt(const QPoint& pos) const {
    const QModelIndex at = indexAt(pos);
    if (!at.isValid()) return catalog::DropHit::nowhere;
    const QRect r = visualRect(at);
    // Left of the item rectangle is the indent, the next icon width plus 4 px is the icon, and the
    // rest is the label. With 16 px icons and a left edge of 40, x = 30 is indent, x = 50 is icon
    // and x = 60 is label.
    if (pos.x() < r.left()) return catalog::DropHit::indent;
    if (pos.x() < r.left() + iconSize().width() + 4) return catalog::DropHit::icon;
    return catalog::DropHit::label;
}

void CatalogTreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid()) {
        const auto mods = event->modifiers();
        if (mods & (Qt::ControlModifier | Qt::ShiftModifier)) {
            // Marking leaves the current entry where it is.
            emit entryClicked(at, (mods & Qt::ShiftModifier) ? catalog::ClickKind::shift
                                                             : catalog::ClickKind::ctrl);
            // Ctrl and Shift presses skip the base handler, so neither the selection nor the
            // current index changes.
            event->accept();
            return;
        }
        emit entryClicked(at, catalog::ClickKind::plain);
    }
    QTreeView::mousePressEvent(event);
}

void CatalogTreeView::dropEvent(QDropEvent* event) {
    auto* m = qobject_cast<CatalogModel*>(model());
    catalog::CatalogNode* node = m ? m->draggedNode(event->mimeData()) : nullptr;
    if (!node) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex target = indexAt(pos);
    emit entryDropped(m->indexOf(node), target, dropHitAt(pos));
    // The move is done by the catalog (the model removes no rows for a move drag).
    event->accept();
    // The base dropEvent() is skipped, so the drag state is cleared here and the viewport is
    // repainted to remove the drop indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

} // namespace qk::ui
