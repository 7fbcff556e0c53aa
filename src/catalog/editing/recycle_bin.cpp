#include "catalog/editing/recycle_bin.h"

#include <memory>
#include <string>
#include <unordered_set>

#include "catalog/editing/add_entry.h"
#include "catalog/editing/catalog_images.h"
#include "catalog/editing/change_mark.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/tree_walk.h"

namespace qk::catalog {

namespace {

void refreshParent(CatalogTree& tree, CatalogNode* parent) {
    if (!parent) return;
    refreshImage(parent);
    tree.recordChanged(parent);
}

// Moves a subtree from one tree into another; the node pointers stay valid.
CatalogNode* moveBetween(CatalogTree& from, CatalogTree& to, CatalogNode* node, CatalogNode* anchor,
                         Attach mode) {
    CatalogNode* oldParent = node->parent();
    std::unique_ptr<CatalogNode> owned = from.take(node);
    refreshParent(from, oldParent);
    CatalogNode* added = to.attach(std::move(owned), anchor, mode);
    deriveImages(added);
    refreshParent(to, added ? added->parent() : nullptr);
    return added;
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
        if (r.isReference()) return;
        if (!stillUsed.insert(r.entryId()).second) return;
        out.push_back(r);
    });
}

} // namespace

EditResult deleteToRecycleBin(CatalogBook& book, CatalogNode* selected, MarkSet& marks) {
    CatalogTree& tree = book.tree;
    if (tree.empty()) return EditResult::refuse(msg::kNoEntries);

    std::vector<CatalogNode*> victims = marks.marked(tree);
    if (victims.empty()) {
        if (!selected) return EditResult::refuse(msg::kNoEntries);
        victims.push_back(selected);
    }
    // A marked entry inside another marked one leaves with its ancestor.
    std::unordered_set<const CatalogNode*> going(victims.begin(), victims.end());
    auto insideGoing = [&](const CatalogNode* n) {
        for (const CatalogNode* p = n->parent(); p; p = p->parent())
            if (going.count(p)) return true;
        return false;
    };
    std::vector<CatalogNode*> tops;
    for (CatalogNode* v : victims)
        if (!insideGoing(v)) tops.push_back(v);

    // The new current entry: the first node after the selected one that stays, else the last
    // one before it that stays.
    auto stays = [&](const CatalogNode* n) { return !going.count(n) && !insideGoing(n); };
    CatalogNode* anchorNode = selected ? selected : tops.front();
    std::size_t at = tree.indexOf(anchorNode);
    if (at == static_cast<std::size_t>(-1)) at = tree.indexOf(tops.front());
    CatalogNode* next = nullptr;
    const auto& order = tree.order();
    for (std::size_t i = at; i < order.size() && !next; ++i)
        if (stays(order[i])) next = order[i];
    for (std::size_t i = at; i-- > 0 && !next;)
        if (stays(order[i])) next = order[i];

    for (CatalogNode* top : tops)
        moveBetween(tree, book.recycleBin, top, nullptr, Attach::AddFirst);
    marks.clear(tree);
    savemarkzt(book);
    return EditResult::ok(next);
}

EditResult restoreFromBin(CatalogBook& book, CatalogNode* binNode, CatalogNode* anchor) {
    if (!binNode) return EditResult::none();
    if (EditResult limit = checkEntryLimit(book.tree, 1 + binNode->descendantCount());
        limit.refused())
        return limit;
    if (book.tree.empty()) anchor = nullptr;
    CatalogNode* added = moveBetween(book.recycleBin, book.tree, binNode, anchor, Attach::Insert);
    savemarkzt(book);
    return EditResult::ok(added);
}

EditResult restoreAllFromBin(CatalogBook& book, CatalogNode* anchor) {
    if (book.recycleBin.empty()) return EditResult::none();
    if (EditResult limit = checkEntryLimit(book.tree, book.recycleBin.size()); limit.refused())
        return limit;
    if (book.tree.empty()) anchor = nullptr;
    CatalogNode* first = nullptr;
    // Each goes just before the anchor, so the bin's order is kept; at an empty catalog each
    // is appended instead.
    Attach mode = anchor ? Attach::Insert : Attach::Add;
    while (CatalogNode* top = book.recycleBin.firstTopLevel()) {
        std::unique_ptr<CatalogNode> owned = book.recycleBin.take(top);
        CatalogNode* added = book.tree.attach(std::move(owned), anchor, mode);
        if (!first) first = added;
    }
    deriveAllImages(book.tree);
    savemarkzt(book);
    return EditResult::ok(first);
}

BinPurge purgeFromBin(CatalogBook& book, CatalogNode* binNode) {
    BinPurge result;
    if (!binNode) return result;
    std::unique_ptr<CatalogNode> owned = book.recycleBin.take(binNode);
    if (!owned) return result;
    std::unordered_set<std::string> stillUsed;
    collectIds(book.tree, stillUsed);
    collectIds(book.recycleBin, stillUsed);
    collectFiles(owned.get(), stillUsed, result.filesToDelete);
    savemarkzt(book);
    result.outcome = EditOutcome::done;
    return result;
}

BinPurge emptyRecycleBin(CatalogBook& book) {
    BinPurge result;
    if (book.recycleBin.empty()) return result;
    std::unordered_set<std::string> stillUsed;
    collectIds(book.tree, stillUsed);
    for (std::size_t i = 0; i < book.recycleBin.topLevelCount(); ++i)
        collectFiles(book.recycleBin.topLevel(i), stillUsed, result.filesToDelete);
    book.recycleBin.clear();
    savemarkzt(book);
    result.outcome = EditOutcome::done;
    result.saveCatalogNow = true;
    return result;
}

} // namespace qk::catalog
