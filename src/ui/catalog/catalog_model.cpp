/*
 * Exposes a catalog tree to Qt views as a one-column tree model whose indexes carry CatalogNode
 * pointers. As the tree's observer, it turns the before and after notifications into Qt's begin
 * and end calls. A reset announced beforehand is bracketed, and a structural notice naming a node
 * beforehand becomes a one-row removal. A structural change reported only afterwards becomes a
 * one-row insertion or a full reset, depending on how much the tree grew since lastSize_. Renames
 * and drops go to handlers set by the owner, and without a handler they fail.
 */
#include "ui/catalog/catalog_model.h"

#include <QMimeData>

#include "ui/app/gbk_text.h"
#include "ui/catalog/catalog_icons.h"

namespace qk::ui {

using catalog::CatalogNode;

CatalogModel::CatalogModel(QObject* parent) : QAbstractItemModel(parent) {}

CatalogModel::~CatalogModel() {
    // Detaches so that the tree cannot notify a destroyed model.
    if (tree_) tree_->removeObserver(this);
}

void CatalogModel::setTree(catalog::CatalogTree* tree) {
    // The observer swap happens inside the reset, so views hold no index into the old tree once
    // endResetModel() runs.
    beginResetModel();
    if (tree_) tree_->removeObserver(this);
    tree_ = tree;
    if (tree_) tree_->addObserver(this);
    // Baseline for the growth check in catalogChanged().
    lastSize_ = tree_ ? tree_->size() : 0;
    endResetModel();
}

CatalogNode* CatalogModel::nodeOf(const QModelIndex& index) const {
    // Indexes from another model are rejected, so a foreign internal pointer is never cast to a
    // node.
    if (!index.isValid() || index.model() != this) return nullptr;
    return static_cast<CatalogNode*>(index.internalPointer());
}

QModelIndex CatalogModel::indexOf(const CatalogNode* node) const {
    if (!node || !tree_) return {};
    // The row comes from the node's own position. A null parent of a top-level node gives the
    // invalid index, which is Qt's root.
    return createIndex(static_cast<int>(node->row()), 0, const_cast<CatalogNode*>(node));
}

QModelIndex CatalogModel::index(int row, int column, const QModelIndex& parent) const {
    if (!tree_ || row < 0 || column != 0) return {};
    const auto r = static_cast<std::size_t>(row);
    if (!parent.isValid()) {
        if (r >= tree_->topLevelCount()) return {};
        return createIndex(row, 0, tree_->topLevel(r));
    }
    CatalogNode* p = nodeOf(parent);
    if (!p || r >= p->childCount()) return {};
    return createIndex(row, 0, p->child(r));
}

QModelIndex CatalogModel::parent(const QModelIndex& child) const {
    CatalogNode* n = nodeOf(child);
    if (!n) return {};
    return indexOf(n->parent());
}

int CatalogModel::rowCount(const QModelIndex& parent) const {
    // By Qt convention only column-0 items have children.
    if (!tree_ || parent.column() > 0) return 0;
    if (!parent.isValid()) return static_cast<int>(tree_->topLevelCount());
    CatalogNode* p = nodeOf(parent);
    return p ? static_cast<int>(p->childCount()) : 0;
}

int CatalogModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CatalogModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant CatalogModel::data(const QModelIndex& index, int role) const {
    CatalogNode* n = nodeOf(index);
    if (!n) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return fromGbk(n->name());
    case Qt::DecorationRole:
        return CatalogIcons::instance().icon(n->imageIndex);
    default:
        return {};
    }
}

bool CatalogModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    CatalogNode* n = nodeOf(index);
    // Without a rename handler the edit is refused and the view keeps the old text.
    if (!n || role != Qt::EditRole || !rename_) return false;
    // The tree tells observers about the new name itself.
    return rename_(n, toGbk(value.toString()));
}

Qt::ItemFlags CatalogModel::flags(const QModelIndex& index) const {
    // The invalid root index accepts drops while editable, which lets an entry be dropped below
    // every item.
    if (!index.isValid()) return editable_ ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_) {
        f |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
        if (catalog::canStartDrag(nodeOf(index))) f |= Qt::ItemIsDragEnabled;
    }
    return f;
}

QStringList CatalogModel::mimeTypes() const {
    return {QString::fromLatin1(kMimeType)};
}

QMimeData* CatalogModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first index is carried, which matches the single-selection view.
    if (indexes.isEmpty() || !tree_) return nullptr;
    CatalogNode* n = nodeOf(indexes.first());
    if (!n) return nullptr;
    auto* data = new QMimeData;
    // The tree-order index names the entry; a drop looks it up again in this tree.
    data->setData(QString::fromLatin1(kMimeType),
                  QByteArray::number(qulonglong(tree_->indexOf(n))));
    return data;
}

CatalogNode* CatalogModel::draggedNode(const QMimeData* data) const {
    if (!data || !tree_ || !data->hasFormat(QString::fromLatin1(kMimeType))) return nullptr;
    bool ok = false;
    const qulonglong i = data->data(QString::fromLatin1(kMimeType)).toULongLong(&ok);
    return ok ? tree_->nodeAt(static_cast<std::size_t>(i)) : nullptr;
}

Qt::DropActions CatalogModel::supportedDropActions() const {
    return Qt::MoveAction;
}

Qt::DropActions CatalogModel::supportedDragActions() const {
    return Qt::MoveAction;
}

bool CatalogModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                const QModelIndex& parent) {
    // An ignored drop counts as handled and does nothing.
    if (action == Qt::IgnoreAction) return true;
    CatalogNode* node = draggedNode(data);
    if (!node || !drop_) return false;
    CatalogNode* p = nodeOf(parent);
    // A negative row means the drop landed on `parent` itself (as a child) or, with no parent, on
    // empty space.
    if (row < 0) {
        if (p) return drop_(node, p, catalog::DropHit::label);
        return drop_(node, nullptr, catalog::DropHit::nowhere);
    }
    const std::size_t siblings = p ? p->childCount() : tree_->topLevelCount();
    const auto r = static_cast<std::size_t>(row);
    // For example, a parent with 3 children and row 1 gives a drop before child 1 as an indent
    // hit.
    if (r < siblings) {
        CatalogNode* below = p ? p->child(r) : tree_->topLevel(r);
        return drop_(node, below, catalog::DropHit::indent);
    }
    // Below the last child of a parent: last child of it; below everything: after the last.
    if (p) return drop_(node, p, catalog::DropHit::label);
    return drop_(node, nullptr, catalog::DropHit::nowhere);
}

void CatalogModel::resetNow() {
    beginResetModel();
    endResetModel();
}

void CatalogModel::catalogAboutToChange(unsigned flags, const CatalogNode* node) {
    // resetting_ keeps nested reset notices from calling beginResetModel() twice; structural
    // notices are ignored until the reset ends.
    if (flags & catalog::kChangeReset) {
        if (!resetting_) beginResetModel();
        resetting_ = true;
        return;
    }
    if ((flags & catalog::kChangeStructure) && node && !resetting_) {
        // Announces the removal of the node's single row. removing_ pairs it with endRemoveRows()
        // in catalogChanged().
        const int row = static_cast<int>(node->row());
        beginRemoveRows(indexOf(node->parent()), row, row);
        removing_ = true;
    }
}

void CatalogModel::catalogChanged(unsigned flags, const CatalogNode* node) {
    // Keeps the old size before lastSize_ is refreshed for the growth test below.
    const std::size_t before = lastSize_;
    lastSize_ = tree_ ? tree_->size() : 0;
    if (flags & catalog::kChangeReset) {
        if (resetting_) {
            resetting_ = false;
            endResetModel();
        } else {
            // Bulk loads and adoptions tell only afterwards.
            resetNow();
        }
        return;
    }
    // Other changes during a pending reset are covered by that reset.
    if (resetting_) return;
    if (flags & catalog::kChangeStructure) {
        if (removing_) {
            removing_ = false;
            endRemoveRows();
            return;
        }
        // An attached subtree accounts for the whole growth; anything else (children adopted
        // under a node) is shown by a reset.
        if (node && lastSize_ > before && node->descendantCount() + 1 == lastSize_ - before) {
            const int row = static_cast<int>(node->row());
            beginInsertRows(indexOf(node->parent()), row, row);
            endInsertRows();
        } else {
            resetNow();
        }
        return;
    }
    // Name and record changes repaint only that one item.
    if (node && (flags & (catalog::kChangeName | catalog::kChangeRecord))) {
        const QModelIndex i = indexOf(node);
        emit dataChanged(i, i);
    }
}

} // namespace qk::ui
