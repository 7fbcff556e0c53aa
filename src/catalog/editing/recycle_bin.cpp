/*
 * Moves entries between the catalog tree and the recycle bin tree, and purges bin entries. Small
 * moves go through moveBetween node by node. Above kBulkEditThreshold, scratch trees take over the
 * real trees' nodes, rebuild each affected sibling list once, and hand the nodes back. A purge
 * gathers the entry ids still in use, so it returns only the records whose data files nothing else
 * refers to. Each command that changes something ends with savemarkzt.
 */
#include "catalog/editing/recycle_bin.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "catalog/editing/add_entry.h"
#include "catalog/editing/bulk_edit.h"
#include "catalog/editing/catalog_images.h"
#include "catalog/editing/change_mark.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/tree_walk.h"

namespace qk::catalog {

namespace {

// A top-level node has no parent, so there is nothing to refresh.
void refreshParent(CatalogTree& tree, CatalogNode* parent) {
    if (!parent) return;
    refreshImage(parent);
    tree.recordChanged(parent);
}

// Moves a subtree from one tree into another; the node pointers stay valid.
CatalogNode* moveBetween(CatalogTree& from, CatalogTree& to, CatalogNode* node, CatalogNode* anchor,
                         Attach mode) {
    // Read before take detaches the node.
    CatalogNode* oldParent = node->parent();
    std::unique_ptr<CatalogNode> owned = from.take(node);
    refreshParent(from, oldParent);
    CatalogNode* added = to.attach(std::move(owned), anchor, mode);
    // Images are derived for the whole moved subtree, then for its new parent. The parent may be
    // null for a top-level result.
    deriveImages(added);
    refreshParent(to, added ? added->parent() : nullptr);
    return added;
}

// Many entries to the bin at once, as one edit: the same result as moving each (in tree
// order) to the top of the bin, without shifting long sibling lists once per entry.
void moveGroupToBin(CatalogBook& book, const std::vector<CatalogNode*>& tops) {
    CatalogTree work;
    work.adopt(book.tree);
    CatalogTree bin;
    bin.adopt(book.recycleBin);

    std::unordered_set<const CatalogNode*> going(tops.begin(), tops.end());
    std::vector<CatalogNode*> parents; // each parent once, nullptr for the top level
    // nullptr is inserted too, so the top level is rebuilt only once however many victims sit
    // there.
    std::unordered_set<const CatalogNode*> seen;
    for (CatalogNode* t : tops)
        if (seen.insert(t->parent()).second) parents.push_back(t->parent());

    std::unordered_map<const CatalogNode*, std::unique_ptr<CatalogNode>> taken;
    for (CatalogNode* parent : parents) {
        // Each parent's children are taken out in one pass. Kept children are re-appended in their
        // old order, and leaving ones are parked in `taken`.
        for (auto& kid : takeAllChildren(work, parent)) {
            if (going.count(kid.get()))
                taken.emplace(kid.get(), std::move(kid));
            else
                appendChild(work, std::move(kid), parent);
        }
        refreshImage(parent);
    }
    std::vector<std::unique_ptr<CatalogNode>> oldBin = takeAllChildren(bin, nullptr);
    // Appending in reverse order matches moving each to the front in turn. Tops A, B, C become C,
    // B, A, followed by the former bin contents.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        CatalogNode* added = appendChild(bin, std::move(taken[*it]), nullptr);
        deriveImages(added);
    }
    for (auto& old : oldBin)
        appendChild(bin, std::move(old), nullptr);
    // Both trees must be handed back. Until then the book's trees do not hold these nodes.
    book.tree.adopt(work);
    book.recycleBin.adopt(bin);
}

// Every bin entry before `anchor` (nullptr: at the end) as one edit.
void restoreGroup(CatalogBook& book, CatalogNode* anchor) {
    CatalogTree work;
    work.adopt(book.tree);
    CatalogTree bin;
    bin.adopt(book.recycleBin);
    std::vector<std::unique_ptr<CatalogNode>> tops = takeAllChildren(bin, nullptr);
    CatalogNode* parent = anchor ? anchor->parent() : nullptr;
    std::vector<std::unique_ptr<CatalogNode>> kids;
    if (anchor) kids = takeAllChildren(work, parent);
    for (auto& kid : kids) {
        // Siblings X, anchor, Y with bin tops P, Q become X, P, Q, anchor, Y.
        if (kid.get() == anchor)
            for (auto& top : tops)
                appendChild(work, std::move(top), parent);
        appendChild(work, std::move(kid), parent);
    }
    if (!anchor)
        for (auto& top : tops)
            appendChild(work, std::move(top), nullptr);
    book.tree.adopt(work);
}

void collectIds(const CatalogTree& tree, std::unordered_set<std::string>& ids) {
    for (const CatalogNode* n : tree.order())
        ids.insert(n->record().entryId());
}

// Records of the subtree whose files may go: not references, id no longer used elsewhere.
// Each entry id is reported once.
void collectFiles(CatalogNode* top, std::unordered_set<std::string>& stillUsed,
                  std::vector<EntryRecord>& out) {
    forEachInSubtree(top, [&](CatalogNode* n) {
        const EntryRecord& r = n->record();
        // References own no data files.
        if (r.isReference()) return;
        // The insert fails when the id is used elsewhere or was already reported. Reported ids
        // join the set, so duplicates inside the subtree are skipped.
        if (!stillUsed.insert(r.entryId()).second) return;
        out.push_back(r);
    });
}

} // namespace

EditResult deleteToRecycleBin(CatalogBook& book, CatalogNode* selected, MarkSet& marks) {
    CatalogTree& tree = book.tree;
    if (tree.empty()) return EditResult::refuse(msg::kNoEntries);

    // Marks take precedence over the selection.
    std::vector<CatalogNode*> victims = marks.marked(tree);
    if (victims.empty()) {
        if (!selected) return EditResult::refuse(msg::kNoEntries);
        // A selection from another tree makes the command do nothing.
        if (!inTree(tree, selected)) return EditResult::none();
        victims.push_back(selected);
    }
    // Cleared so the anchor below falls back to the first top.
    if (selected && !inTree(tree, selected)) selected = nullptr;
    // A marked entry inside another marked one leaves with its ancestor.
    std::unordered_set<const CatalogNode*> going(victims.begin(), victims.end());
    // Walks every ancestor, so one check costs the node's depth.
    auto insideGoing = [&](const CatalogNode* n) {
        for (const CatalogNode* p = n->parent(); p; p = p->parent())
            if (going.count(p)) return true;
        return false;
    };
    std::vector<CatalogNode*> tops;
    // Only outermost victims move; their sub-entries come along.
    for (CatalogNode* v : victims)
        if (!insideGoing(v)) tops.push_back(v);

    // The new current entry: the first node after the selected one that stays, else the last
    // one before it that stays.
    auto stays = [&](const CatalogNode* n) { return !going.count(n) && !insideGoing(n); };
    // Must be computed before the move changes the order. In A, B(selected), C with B going, the
    // result is C; if C also goes, it is A.
    CatalogNode* anchorNode = selected ? selected : tops.front();
    std::size_t at = tree.indexOf(anchorNode);
    // indexOf returns size_t(-1) when the node is not found.
    if (at == static_cast<std::size_t>(-1)) at = tree.indexOf(tops.front());
    CatalogNode* next = nullptr;
    const auto& order = tree.order();
    for (std::size_t i = at; i < order.size() && !next; ++i)
        if (stays(order[i])) next = order[i];
    // `i-- > 0` visits at-1 down to 0.
    for (std::size_t i = at; i-- > 0 && !next;)
        if (stays(order[i])) next = order[i];

    if (tops.size() > kBulkEditThreshold)
        moveGroupToBin(book, tops);
    else
        for (CatalogNode* top : tops)
            moveBetween(tree, book.recycleBin, top, nullptr, Attach::AddFirst);
    marks.clear(tree);
    savemarkzt(book);
    // next is null when nothing stays.
    return EditResult::ok(next);
}

EditResult restoreFromBin(CatalogBook& book, CatalogNode* binNode, CatalogNode* anchor) {
    if (!inTree(book.recycleBin, binNode)) return EditResult::none();
    if (!inTree(book.tree, anchor)) anchor = nullptr;
    // The limit counts the node and all its sub-entries.
    if (EditResult limit = checkEntryLimit(book.tree, 1 + binNode->descendantCount());
        limit.refused())
        return limit;
    CatalogNode* added = moveBetween(book.recycleBin, book.tree, binNode, anchor, Attach::Insert);
    savemarkzt(book);
    return EditResult::ok(added);
}

EditResult restoreAllFromBin(CatalogBook& book, CatalogNode* anchor) {
    if (book.recycleBin.empty()) return EditResult::none();
    if (EditResult limit = checkEntryLimit(book.tree, book.recycleBin.size()); limit.refused())
        return limit;
    if (!inTree(book.tree, anchor)) anchor = nullptr;
    // Read before the move; the pointer stays valid and becomes the result.
    CatalogNode* first = book.recycleBin.firstTopLevel();
    if (book.recycleBin.topLevelCount() > kBulkEditThreshold) {
        restoreGroup(book, anchor);
    } else {
        // Each goes just before the anchor, so the bin's order is kept; without an anchor
        // each is appended.
        Attach mode = anchor ? Attach::Insert : Attach::Add;
        for (auto& top : takeAllChildren(book.recycleBin, nullptr))
            book.tree.attach(std::move(top), anchor, mode);
    }
    // Neither branch above derives images, so the whole catalog is derived here.
    deriveAllImages(book.tree);
    savemarkzt(book);
    return EditResult::ok(first);
}

BinPurge purgeFromBin(CatalogBook& book, CatalogNode* binNode) {
    BinPurge result;
    if (!inTree(book.recycleBin, binNode)) return result;
    // take may yield null; nothing is saved in that case.
    std::unique_ptr<CatalogNode> owned = book.recycleBin.take(binNode);
    if (!owned) return result;
    std::unordered_set<std::string> stillUsed;
    // Collected after the take, so ids found only in the purged subtree are not protected.
    collectIds(book.tree, stillUsed);
    collectIds(book.recycleBin, stillUsed);
    // The records are copied out; the subtree is destroyed when `owned` leaves scope.
    collectFiles(owned.get(), stillUsed, result.filesToDelete);
    savemarkzt(book);
    result.outcome = EditOutcome::done;
    return result;
}

BinPurge emptyRecycleBin(CatalogBook& book) {
    BinPurge result;
    if (book.recycleBin.empty()) return result;
    std::unordered_set<std::string> stillUsed;
    // Only catalog ids are pre-filled. Bin entries sharing an id still get reported once, through
    // the set that collectFiles grows.
    collectIds(book.tree, stillUsed);
    for (std::size_t i = 0; i < book.recycleBin.topLevelCount(); ++i)
        collectFiles(book.recycleBin.topLevel(i), stillUsed, result.filesToDelete);
    // Cleared only after every record has been collected.
    book.recycleBin.clear();
    savemarkzt(book);
    result.outcome = EditOutcome::done;
    result.saveCatalogNow = true;
    return result;
}

} // namespace qk::catalog
