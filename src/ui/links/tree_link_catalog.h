/*
 * Adapts catalog::CatalogTree to view::LinkCatalog: absolute indexes in tree order map to nodes
 * and back. The tree is only referenced, never copied. An index with no node gives an empty name,
 * an empty entry id, reading level 0 and no relatives.
 */
#pragma once

#include <optional>
#include <string>

#include "catalog/catalog_tree.h"
#include "view/links/link_resolver.h"

namespace qk::ui {

// The catalog tree as the link code sees it (absolute indexes in tree order). The tree must
// outlive it.
class TreeLinkCatalog : public view::LinkCatalog {
public:
    explicit TreeLinkCatalog(const catalog::CatalogTree& t) : t_(t) {}
    int count() const override { return static_cast<int>(t_.size()); }
    std::string baseName(int i) const override { return n(i) ? n(i)->record().entryId() : ""; }
    std::string name(int i) const override { return n(i) ? n(i)->name() : ""; }
    int readingLevel(int i) const override { return n(i) ? n(i)->record().readLevel() : 0; }
    std::optional<int> parent(int i) const override { return rel(n(i) ? n(i)->parent() : nullptr); }
    std::optional<int> previousSibling(int i) const override {
        return rel(n(i) ? n(i)->previousSibling() : nullptr);
    }
    std::optional<int> nextSibling(int i) const override {
        return rel(n(i) ? n(i)->nextSibling() : nullptr);
    }

private:
    // A negative index is never passed on to nodeAt. It is treated as having no node.
    const catalog::CatalogNode* n(int i) const {
        return i < 0 ? nullptr : t_.nodeAt(static_cast<std::size_t>(i));
    }
    // Turns a related node back into its absolute index through indexOf. A missing relative gives
    // nullopt.
    std::optional<int> rel(const catalog::CatalogNode* x) const {
        if (!x) return std::nullopt;
        return static_cast<int>(t_.indexOf(x));
    }
    const catalog::CatalogTree& t_;
};

} // namespace qk::ui
