#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_observer.h"
#include "catalog/entry_record.h"

// The catalog tree (and the recycle bin and bookmark trees, which share the form): nodes with
// a GBK name, ordered children and an owned 376-byte entry record.
//
// Index semantics: an "index" is the node's position in tree order (depth first, parent before
// children), the absolute index of the program's catalog view; the i-th record of a catalog
// file belongs to the node at index i. Indexes change with every structural edit; node
// pointers stay valid until the node is removed from its tree.
namespace qk::catalog {

// A catalog holds at most this many entries: an addition to a full catalog is refused, and a
// catalog file claiming more is damaged.
inline constexpr std::size_t kMaxEntries = 50000;

class CatalogTree;

class CatalogNode {
public:
    CatalogNode() = default;
    // Frees the subtree without recursion and without allocating, so neither a very deep tree
    // nor a tight memory limit can make it fail.
    ~CatalogNode();
    CatalogNode(const CatalogNode&) = delete;
    CatalogNode& operator=(const CatalogNode&) = delete;

    const std::string& name() const { return name_; }
    EntryRecord& record() { return record_; }
    const EntryRecord& record() const { return record_; }

    // The tree's image indexes of the node (37 = marked for a group operation).
    int imageIndex = 0;
    int selectedImageIndex = 0;

    // nullptr for a top-level node.
    CatalogNode* parent() const;
    std::size_t childCount() const { return children_.size(); }
    CatalogNode* child(std::size_t i) const { return children_[i].get(); }
    CatalogNode* firstChild() const { return children_.empty() ? nullptr : child(0); }
    CatalogNode* lastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    bool hasChildren() const { return !children_.empty(); }
    // Position among its siblings.
    std::size_t row() const { return row_; }
    CatalogNode* previousSibling() const;
    CatalogNode* nextSibling() const;
    // 0 for top-level nodes.
    int level() const;
    // Number of nodes below this one.
    std::size_t descendantCount() const;
    bool isAncestorOf(const CatalogNode* other) const;

private:
    friend class CatalogTree;
    std::string name_;
    EntryRecord record_;
    CatalogNode* parent_ = nullptr; // the tree's hidden root for top-level nodes
    std::vector<std::unique_ptr<CatalogNode>> children_;
    std::size_t row_ = 0;
    std::size_t order_ = 0; // index in tree order, valid while the tree's order is fresh
    bool isRoot_ = false;
};

// How a node is attached relative to an anchor; the values of the tree's attach modes.
enum class Attach {
    Add = 0,           // last sibling of the anchor
    AddFirst = 1,      // first sibling of the anchor
    AddChild = 2,      // last child of the anchor
    AddChildFirst = 3, // first child of the anchor
    Insert = 4,        // just before the anchor
};

class CatalogTree {
public:
    CatalogTree();
    CatalogTree(const CatalogTree&) = delete;
    CatalogTree& operator=(const CatalogTree&) = delete;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear();

    std::size_t topLevelCount() const { return root_.childCount(); }
    CatalogNode* topLevel(std::size_t i) const { return root_.child(i); }
    CatalogNode* firstTopLevel() const { return root_.firstChild(); }
    CatalogNode* lastTopLevel() const { return root_.lastChild(); }

    // Tree order access; nullptr / npos when out of range or not in this tree.
    CatalogNode* nodeAt(std::size_t index) const;
    std::size_t indexOf(const CatalogNode* node) const;
    const std::vector<CatalogNode*>& order() const;

    // Adds a new node relative to `anchor` (nullptr: the top level, at the end for Add and
    // AddChild, at the front for AddFirst and Insert). Returns the new node.
    CatalogNode* insert(CatalogNode* anchor, Attach mode, std::string name, EntryRecord record);
    // Appends a node as the last child of `parent` (nullptr = top level) without per-node
    // notifications; used to build a tree fast. Call finishBulk() at the end.
    CatalogNode* appendBulk(CatalogNode* parent, std::string name);
    void finishBulk();

    // Detaches a node with its sub-entries; the caller owns them until attach().
    std::unique_ptr<CatalogNode> take(CatalogNode* node);
    // Attaches a detached subtree (possibly from another tree) relative to `anchor`.
    CatalogNode* attach(std::unique_ptr<CatalogNode> subtree, CatalogNode* anchor, Attach mode);
    // Moves a node with its sub-entries; refused (false) when the target lies inside it.
    bool move(CatalogNode* node, CatalogNode* anchor, Attach mode);
    // Removes a node with its sub-entries.
    void remove(CatalogNode* node);
    // Deep copy of a node's subtree (records included), for moving between trees.
    static std::unique_ptr<CatalogNode> copySubtree(const CatalogNode& node);

    // Replaces this tree's nodes with all nodes of `from`, which is left empty. O(top level).
    void adopt(CatalogTree& from);
    // Moves every top-level node of `from`, in order, under `parent` as its last children
    // (nullptr: to the end of the top level). Returns the number of top-level nodes moved.
    std::size_t adoptAsChildren(CatalogTree& from, CatalogNode* parent);

    void setName(CatalogNode* node, std::string name);
    // Tells observers that a node's record was edited in place.
    void recordChanged(CatalogNode* node);

    void addObserver(CatalogObserver* observer);
    void removeObserver(CatalogObserver* observer);

private:
    CatalogNode* parentFor(CatalogNode* anchor, Attach mode, std::size_t& pos);
    void notify(unsigned flags, const CatalogNode* node);
    void invalidate() { orderDirty_ = true; }
    bool isLastInOrder(const CatalogNode* node) const;
    void appendOrder(CatalogNode* top);
    static std::size_t countSubtree(const CatalogNode& node);
    static void renumber(CatalogNode& parent, std::size_t from);

    CatalogNode root_;
    std::size_t count_ = 0;
    mutable std::vector<CatalogNode*> order_;
    mutable bool orderDirty_ = false;
    std::vector<CatalogObserver*> observers_;
};

} // namespace qk::catalog
