/*
 * Moves catalog entries within the tree and copies them into another tree. Every move goes through
 * Treemove. It rejects moves onto the node itself or into its own subtree, moves the node,
 * refreshes the automatic images of the old and new parents and marks the book changed.
 * Drag-and-drop and the up, down, left, right, top and bottom commands only choose a target and
 * mode for it.
 */
#include "catalog/editing/move_entry.h"

#include "catalog/editing/catalog_images.h"
#include "catalog/editing/change_mark.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/tree_walk.h"

namespace qk::catalog {

namespace {

Attach attachFor(MoveMode mode) {
    switch (mode) {
    case MoveMode::addChild:
        return Attach::AddChild;
    case MoveMode::insertBefore:
        return Attach::Insert;
    case MoveMode::addSibling:
        break;
    }
    return Attach::Add;
}

void refreshAndTell(CatalogTree& tree, CatalogNode* node) {
    if (!node) return;
    int before = node->imageIndex;
    refreshImage(node);
    // Observers are told only when the image actually changed, for example a parent that lost its
    // last child going from 1 to 2.
    if (node->imageIndex != before) tree.recordChanged(node);
}

} // namespace

EditResult Treemove(CatalogBook& book, CatalogNode* node, CatalogNode* target, MoveMode mode) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    if (!inTree(book.tree, node) || (target && !inTree(book.tree, target)))
        return EditResult::none(node);
    // Moving a node onto itself or into its own subtree would make it its own ancestor, so the
    // move does nothing.
    if (node == target || (target && node->isAncestorOf(target))) return EditResult::none(node);
    CatalogNode* oldParent = node->parent();
    // Without a target the node goes to the end of the top level, whatever the mode.
    Attach attach = target ? attachFor(mode) : Attach::Add;
    if (!book.tree.move(node, target, attach)) return EditResult::none(node);
    // oldParent was captured before the move because node->parent() now names the new parent.
    refreshAndTell(book.tree, oldParent);
    refreshAndTell(book.tree, node->parent());
    savemarkzt(book);
    return EditResult::ok(node);
}

MoveMode dropMode(DropHit hit) {
    switch (hit) {
    case DropHit::label:
    case DropHit::rightOfLabel:
        return MoveMode::addChild;
    case DropHit::button:
    case DropHit::icon:
    case DropHit::indent:
        return MoveMode::insertBefore;
    case DropHit::nowhere:
        break;
    }
    return MoveMode::addSibling;
}

EditResult dropEntry(CatalogBook& book, CatalogNode* node, CatalogNode* target, DropHit hit) {
    if (hit == DropHit::nowhere)
        target = nullptr;
    else if (!target)
        return EditResult::none(node);
    return Treemove(book, node, target, dropMode(hit));
}

bool canStartDrag(const CatalogNode* node) {
    // A record value of 1 forbids dragging; any other value allows it.
    return node && node->record().noDrag() != 1;
}

EditResult moveUp(CatalogBook& book, CatalogNode* node) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    CatalogNode* prev = node->previousSibling();
    if (!prev) return EditResult::none(node);
    return Treemove(book, node, prev, MoveMode::insertBefore);
}

EditResult moveDown(CatalogBook& book, CatalogNode* node) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    CatalogNode* next = node->nextSibling();
    if (!next) return EditResult::none(node);
    // Moving down is done by moving the next sibling before this node, so the reported node is
    // reset to the one the user moved.
    EditResult r = Treemove(book, next, node, MoveMode::insertBefore);
    r.node = node;
    return r;
}

EditResult moveLeft(CatalogBook& book, CatalogNode* node) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    CatalogNode* parent = node->parent();
    if (!parent) return EditResult::none(node);
    // Moving left makes the node its parent's next sibling. It goes before the parent's following
    // sibling if there is one, else it becomes the grandparent's last child, else it goes to the
    // end of the top level.
    if (CatalogNode* after = parent->nextSibling())
        return Treemove(book, node, after, MoveMode::insertBefore);
    if (CatalogNode* grand = parent->parent())
        return Treemove(book, node, grand, MoveMode::addChild);
    return Treemove(book, node, nullptr, MoveMode::addSibling);
}

EditResult moveRight(CatalogBook& book, CatalogNode* node) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    CatalogNode* prev = node->previousSibling();
    if (!prev) return EditResult::none(node);
    // The node becomes the last child of its previous sibling.
    return Treemove(book, node, prev, MoveMode::addChild);
}

EditResult moveTop(CatalogBook& book, CatalogNode* node) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    CatalogNode* parent = node->parent();
    CatalogNode* first = parent ? parent->firstChild() : book.tree.firstTopLevel();
    if (first == node) return EditResult::none(node);
    return Treemove(book, node, first, MoveMode::insertBefore);
}

EditResult moveBottom(CatalogBook& book, CatalogNode* node) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    CatalogNode* parent = node->parent();
    CatalogNode* last = parent ? parent->lastChild() : book.tree.lastTopLevel();
    if (last == node) return EditResult::none(node);
    return Treemove(book, node, last, MoveMode::addSibling);
}

CatalogNode* treeitemmove(const CatalogNode& node, CatalogTree& target, bool copyRecords,
                          int attach, CatalogNode* anchor, bool withSubEntries) {
    // attach 0 means Add, 1 means Insert and any other value means AddChild. Without an anchor
    // only Insert is kept; the others fall back to Add.
    Attach mode = attach == 0 ? Attach::Add : attach == 1 ? Attach::Insert : Attach::AddChild;
    if (!anchor && attach != 1) mode = Attach::Add;
    CatalogNode* added = nullptr;
    if (withSubEntries) {
        auto copy = CatalogTree::copySubtree(node);
        if (!copyRecords)
            forEachInSubtree(copy.get(), [](CatalogNode* n) { n->record() = EntryRecord(); });
        added = target.attach(std::move(copy), anchor, mode);
    } else {
        added =
            target.insert(anchor, mode, node.name(), copyRecords ? node.record() : EntryRecord());
    }
    // The copies' images are derived for the target tree, and the new parent may have gained its
    // first child.
    deriveImages(added);
    if (CatalogNode* parent = added ? added->parent() : nullptr) refreshImage(parent);
    return added;
}

std::size_t getchildnum(const CatalogNode* node) {
    return node ? node->descendantCount() : 0;
}

} // namespace qk::catalog
