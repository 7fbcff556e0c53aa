#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <string>

#include "catalog/catalog_observer.h"
#include "catalog/catalog_tree.h"
#include "catalog/editing/move_entry.h"

// The item model over a core catalog tree (the catalog, the recycle bin, the category picker).
// Indexes carry the node pointer, so they stay valid across edits elsewhere in the tree; the
// tree's notifications become row insertions, removals or resets. Nothing is copied per entry,
// which keeps a 50,000-entry catalog cheap to show.
namespace qk::ui {

class CatalogModel : public QAbstractItemModel, private catalog::CatalogObserver {
    Q_OBJECT
public:
    static constexpr const char* kMimeType = "application/x-qkbook-entry";

    explicit CatalogModel(QObject* parent = nullptr);
    ~CatalogModel() override;

    // The tree shown (not owned; nullptr shows nothing). Call setTree(nullptr) before the tree
    // goes away.
    void setTree(catalog::CatalogTree* tree);
    catalog::CatalogTree* tree() const { return tree_; }

    catalog::CatalogNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const catalog::CatalogNode* node) const;

    // In-place renaming ends here (GBK name); true when the name was taken.
    using RenameHandler = std::function<bool(catalog::CatalogNode*, const std::string&)>;
    void setRenameHandler(RenameHandler h) { rename_ = std::move(h); }
    // A drop of `node` on `target` (nullptr: below the last item).
    using DropHandler =
        std::function<bool(catalog::CatalogNode*, catalog::CatalogNode*, catalog::DropHit)>;
    void setDropHandler(DropHandler h) { drop_ = std::move(h); }
    void setEditable(bool on) { editable_ = on; }

    // The node a drag carries (nullptr when it is not an entry of this tree).
    catalog::CatalogNode* draggedNode(const QMimeData* data) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    // Qt's drop places map to the catalog's drop modes: on an item -> child; between items ->
    // before the item below; below everything -> after the last node.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    void catalogAboutToChange(unsigned flags, const catalog::CatalogNode* node) override;
    void catalogChanged(unsigned flags, const catalog::CatalogNode* node) override;
    void resetNow();

    catalog::CatalogTree* tree_ = nullptr;
    RenameHandler rename_;
    DropHandler drop_;
    bool editable_ = true;
    bool resetting_ = false;
    bool removing_ = false;
    std::size_t lastSize_ = 0;
};

} // namespace qk::ui
