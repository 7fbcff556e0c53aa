/*
 * Keeps a catalog as an owning tree under a hidden root node, where each node stores its parent
 * link, its row among siblings and its cached tree-order position. Structural edits go through
 * take() and attach(), which keep rows, the node count and the order cache consistent. They call
 * catalogAboutToChange while the old shape still stands, then catalogChanged. order() rebuilds the
 * tree-order vector lazily after an edit marks it dirty, except that attaching at the very end of
 * the order extends it in place.
 */
#include "catalog/catalog_tree.h"

#include <algorithm>

namespace qk::catalog {

CatalogNode::~CatalogNode() {
    // Post-order walk through the parent links: descend to a leaf, free it, climb back. The
    // links are set on the way down, so a subtree taken out of another tree is freed as well.
    CatalogNode* cur = this;
    while (true) {
        if (!cur->children_.empty()) {
            CatalogNode* child = cur->children_.back().get();
            child->parent_ = cur;
            cur = child;
        } else if (cur == this) {
            break;
        } else {
            CatalogNode* up = cur->parent_;
            up->children_.pop_back(); // cur has no children: its destructor does nothing more
            cur = up;
        }
    }
}

// The hidden root is never reported, so top-level nodes and detached subtree tops both answer
// nullptr.
CatalogNode* CatalogNode::parent() const {
    return (parent_ && !parent_->isRoot_) ? parent_ : nullptr;
}

CatalogNode* CatalogNode::previousSibling() const {
    if (!parent_ || row_ == 0) return nullptr;
    return parent_->children_[row_ - 1].get();
}

CatalogNode* CatalogNode::nextSibling() const {
    if (!parent_ || row_ + 1 >= parent_->children_.size()) return nullptr;
    return parent_->children_[row_ + 1].get();
}

int CatalogNode::level() const {
    int n = 0;
    for (const CatalogNode* p = parent(); p; p = p->parent())
        ++n;
    return n;
}

// Iterative walk; each visited node adds its own child count, so the node itself is not counted
// and a leaf gives 0.
std::size_t CatalogNode::descendantCount() const {
    std::size_t n = 0;
    std::vector<const CatalogNode*> stack{this};
    while (!stack.empty()) {
        const CatalogNode* cur = stack.back();
        stack.pop_back();
        n += cur->children_.size();
        for (const auto& c : cur->children_)
            stack.push_back(c.get());
    }
    return n;
}

// Climbs the raw parent links starting at the other node's parent, so a node is not its own
// ancestor and nullptr gives false.
bool CatalogNode::isAncestorOf(const CatalogNode* other) const {
    for (const CatalogNode* p = other ? other->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

CatalogTree::CatalogTree() {
    root_.isRoot_ = true;
}

void CatalogTree::notify(unsigned flags, const CatalogNode* node) {
    for (auto* o : observers_)
        o->catalogChanged(flags, node);
}

// Observers hear the reset before the nodes are freed, so they can drop references while the nodes
// still exist.
void CatalogTree::clear() {
    for (auto* o : observers_)
        o->catalogAboutToChange(kChangeReset, nullptr);
    root_.children_.clear();
    count_ = 0;
    order_.clear();
    orderDirty_ = false;
    notify(kChangeReset, nullptr);
}

const std::vector<CatalogNode*>& CatalogTree::order() const {
    // The cache counts as fresh only when no edit marked it dirty and it still holds one entry per
    // node.
    if (!orderDirty_ && order_.size() == count_) return order_;
    order_.clear();
    order_.reserve(count_);
    // Iterative depth-first walk: deep trees must not exhaust the stack.
    std::vector<std::pair<const CatalogNode*, std::size_t>> stack{{&root_, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->children_.size()) {
            stack.pop_back();
            continue;
        }
        // Each stack entry keeps the index of its next child, so children come out in row order
        // right after their parent: top-level A with children A1, A2, then B gives A, A1, A2, B.
        CatalogNode* child = node->children_[next++].get();
        // The stored position lets indexOf answer in constant time; it is checked against the
        // vector there, so a node of another tree or a stale position yields npos.
        child->order_ = order_.size();
        order_.push_back(child);
        if (!child->children_.empty()) stack.push_back({child, 0});
    }
    orderDirty_ = false;
    return order_;
}

CatalogNode* CatalogTree::nodeAt(std::size_t index) const {
    const auto& o = order();
    return index < o.size() ? o[index] : nullptr;
}

std::size_t CatalogTree::indexOf(const CatalogNode* node) const {
    if (!node) return static_cast<std::size_t>(-1);
    const auto& o = order();
    if (node->order_ < o.size() && o[node->order_] == node) return node->order_;
    return static_cast<std::size_t>(-1);
}

void CatalogTree::renumber(CatalogNode& parent, std::size_t from) {
    for (std::size_t i = from; i < parent.children_.size(); ++i)
        parent.children_[i]->row_ = i;
}

std::size_t CatalogTree::countSubtree(const CatalogNode& node) {
    return 1 + node.descendantCount();
}

// With no anchor the hidden root is the parent; pos receives the slot within the returned parent's
// children. For Insert the anchor's own row is used, so the anchor shifts one place right.
CatalogNode* CatalogTree::parentFor(CatalogNode* anchor, Attach mode, std::size_t& pos) {
    if (!anchor) {
        bool atEnd = mode == Attach::Add || mode == Attach::AddChild;
        pos = atEnd ? root_.children_.size() : 0;
        return &root_;
    }
    switch (mode) {
    case Attach::Add:
        pos = anchor->parent_->children_.size();
        return anchor->parent_;
    case Attach::AddFirst:
        pos = 0;
        return anchor->parent_;
    case Attach::AddChild:
        pos = anchor->children_.size();
        return anchor;
    case Attach::AddChildFirst:
        pos = 0;
        return anchor;
    case Attach::Insert:
        pos = anchor->row_;
        return anchor->parent_;
    }
    pos = anchor->parent_->children_.size();
    return anchor->parent_;
}

CatalogNode* CatalogTree::insert(CatalogNode* anchor, Attach mode, std::string name,
                                 EntryRecord record) {
    auto node = std::make_unique<CatalogNode>();
    node->name_ = std::move(name);
    node->record_ = record;
    return attach(std::move(node), anchor, mode);
}

// Leaves the order cache dirty and sends no notification; rows stay correct because nodes only
// ever go to the end.
CatalogNode* CatalogTree::appendBulk(CatalogNode* parent, std::string name) {
    CatalogNode* p = parent ? parent : &root_;
    auto node = std::make_unique<CatalogNode>();
    node->name_ = std::move(name);
    node->parent_ = p;
    node->row_ = p->children_.size();
    CatalogNode* raw = node.get();
    p->children_.push_back(std::move(node));
    ++count_;
    orderDirty_ = true;
    return raw;
}

void CatalogTree::finishBulk() {
    orderDirty_ = true;
    notify(kChangeReset, nullptr);
}

// Called after the node is inserted but before the order cache is touched, so order_ still
// describes the tree without it.
bool CatalogTree::isLastInOrder(const CatalogNode* node) const {
    const CatalogNode* parent = node->parent_;
    if (node->row_ + 1 != parent->children_.size()) return false;
    if (parent->isRoot_ || order_.empty()) return true;
    // A last child ends the tree order when its parent holds the previous last node; that is
    // looked for a few levels up only, a deeper search costs more than a rebuild saves.
    const CatalogNode* n = order_.back();
    // Example: the order ends with C1, the last child of P; a new last child of P finds P one step
    // up from C1, so it belongs right after C1. A first child of a childless P that ends the order
    // finds P at step 0.
    for (int steps = 0; n && steps < 64; ++steps, n = n->parent_)
        if (n == parent) return true;
    return false;
}

void CatalogTree::appendOrder(CatalogNode* top) {
    std::vector<CatalogNode*> stack{top};
    while (!stack.empty()) {
        CatalogNode* n = stack.back();
        stack.pop_back();
        n->order_ = order_.size();
        order_.push_back(n);
        // Children are pushed in reverse so the first child is popped first, giving the same
        // parent-before-children order as order().
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
            stack.push_back(it->get());
    }
}

std::unique_ptr<CatalogNode> CatalogTree::take(CatalogNode* node) {
    if (!node || !node->parent_) return nullptr;
    for (auto* o : observers_)
        o->catalogAboutToChange(kChangeStructure, node);
    CatalogNode* parent = node->parent_;
    std::size_t row = node->row_;
    std::unique_ptr<CatalogNode> owned = std::move(parent->children_[row]);
    parent->children_.erase(parent->children_.begin() + static_cast<std::ptrdiff_t>(row));
    // Rows of the later siblings shift down by one to close the gap.
    renumber(*parent, row);
    // A null link marks the subtree as detached: parent() answers nullptr and a second take()
    // refuses it; the destructor sets the links again on its way down.
    owned->parent_ = nullptr;
    count_ -= countSubtree(*owned);
    invalidate();
    notify(kChangeStructure, nullptr);
    return owned;
}

CatalogNode* CatalogTree::attach(std::unique_ptr<CatalogNode> subtree, CatalogNode* anchor,
                                 Attach mode) {
    if (!subtree) return nullptr;
    std::size_t pos = 0;
    CatalogNode* parent = parentFor(anchor, mode, pos);
    subtree->parent_ = parent;
    CatalogNode* raw = subtree.get();
    // Freshness must be judged before count_ grows, since afterwards the cache would always look
    // one subtree short.
    bool orderFresh = !orderDirty_ && order_.size() == count_;
    count_ += countSubtree(*raw);
    parent->children_.insert(parent->children_.begin() + static_cast<std::ptrdiff_t>(pos),
                             std::move(subtree));
    renumber(*parent, pos);
    // Appending at the end of tree order (the common case of building or importing) extends
    // the order instead of rebuilding it, so adding n entries stays linear.
    if (orderFresh && isLastInOrder(raw))
        appendOrder(raw);
    else
        invalidate();
    notify(kChangeStructure, raw);
    return raw;
}

bool CatalogTree::move(CatalogNode* node, CatalogNode* anchor, Attach mode) {
    // The ancestor test refuses a move under the node's own subtree, which would detach the anchor
    // along with the node; a nullptr anchor passes and moves to the top level.
    if (!node || node == anchor || node->isAncestorOf(anchor)) return false;
    auto owned = take(node);
    if (!owned) return false;
    // The anchor lies outside the taken subtree, so it is still attached and usable here.
    attach(std::move(owned), anchor, mode);
    return true;
}

void CatalogTree::remove(CatalogNode* node) {
    take(node);
}

// The copy is detached: its top has no parent, its rows are set, and order positions are left for
// the receiving tree to rebuild.
std::unique_ptr<CatalogNode> CatalogTree::copySubtree(const CatalogNode& node) {
    auto top = std::make_unique<CatalogNode>();
    std::vector<std::pair<const CatalogNode*, CatalogNode*>> stack{{&node, top.get()}};
    while (!stack.empty()) {
        auto [src, dst] = stack.back();
        stack.pop_back();
        dst->name_ = src->name_;
        dst->record_ = src->record_;
        dst->imageIndex = src->imageIndex;
        dst->selectedImageIndex = src->selectedImageIndex;
        dst->children_.reserve(src->children_.size());
        for (const auto& c : src->children_) {
            auto copy = std::make_unique<CatalogNode>();
            copy->parent_ = dst;
            copy->row_ = dst->children_.size();
            stack.push_back({c.get(), copy.get()});
            dst->children_.push_back(std::move(copy));
        }
    }
    return top;
}

void CatalogTree::adopt(CatalogTree& from) {
    if (&from == this) return;
    clear();
    for (auto* o : from.observers_)
        o->catalogAboutToChange(kChangeReset, nullptr);
    root_.children_ = std::move(from.root_.children_);
    from.root_.children_.clear();
    // The moved nodes still point at from's root and must be repointed; their rows stay valid
    // because the sibling sequence is unchanged.
    for (auto& c : root_.children_)
        c->parent_ = &root_;
    count_ = from.count_;
    from.count_ = 0;
    from.order_.clear();
    from.orderDirty_ = false;
    invalidate();
    from.notify(kChangeReset, nullptr);
    notify(kChangeReset, nullptr);
}

// The from tree's observers get a reset, while this tree's observers get one structure change
// naming parent, which is nullptr when the nodes went to the top level.
std::size_t CatalogTree::adoptAsChildren(CatalogTree& from, CatalogNode* parent) {
    if (&from == this) return 0;
    CatalogNode* p = parent ? parent : &root_;
    for (auto* o : from.observers_)
        o->catalogAboutToChange(kChangeReset, nullptr);
    std::size_t moved = from.root_.children_.size();
    std::size_t first = p->children_.size();
    p->children_.reserve(first + moved);
    for (auto& c : from.root_.children_) {
        c->parent_ = p;
        p->children_.push_back(std::move(c));
    }
    from.root_.children_.clear();
    // Only the appended nodes need new rows, numbered from the old child count on.
    renumber(*p, first);
    count_ += from.count_;
    from.count_ = 0;
    from.order_.clear();
    from.orderDirty_ = false;
    invalidate();
    from.notify(kChangeReset, nullptr);
    notify(kChangeStructure, parent);
    return moved;
}

void CatalogTree::setName(CatalogNode* node, std::string name) {
    if (!node) return;
    node->name_ = std::move(name);
    notify(kChangeName, node);
}

void CatalogTree::recordChanged(CatalogNode* node) {
    notify(kChangeRecord, node);
}

void CatalogTree::addObserver(CatalogObserver* observer) {
    // A null or already registered observer is ignored, so each observer is called at most once
    // per notification.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void CatalogTree::removeObserver(CatalogObserver* observer) {
    std::erase(observers_, observer);
}

} // namespace qk::catalog
