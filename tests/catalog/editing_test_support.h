#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/catalog_tree.h"
#include "catalog/editing/catalog_images.h"
#include "catalog/tree_text.h"
#include "shell/gbk.h"

// Helpers of the catalog editing and property tests: trees written as tree text (UTF-8 here,
// GBK in the tree), compact shapes "A(a1,a2),B", and an observer that counts notifications.
namespace edtest {

using namespace qk::catalog;

inline std::string G(std::string_view utf8) {
    return qk::gbk::fromUtf8(utf8);
}
inline std::string U(std::string_view gbk) {
    return qk::gbk::toUtf8(gbk);
}

// Builds the tree from a tab-indented text; every node's record carries its name as entry id
// (so records can be followed through moves) and its images are derived.
inline void build(CatalogTree& tree, std::string_view utf8Text) {
    std::string text = G(utf8Text);
    readTreeText(text, tree);
    for (CatalogNode* n : tree.order()) {
        n->record().setEntryId(n->name());
        n->record().setVersion(3);
    }
    deriveAllImages(tree);
}

inline std::string shape(const CatalogNode* n) {
    std::string s = U(n->name());
    if (n->hasChildren()) {
        s += "(";
        for (std::size_t i = 0; i < n->childCount(); ++i) {
            if (i) s += ",";
            s += shape(n->child(i));
        }
        s += ")";
    }
    return s;
}

inline std::string shape(const CatalogTree& t) {
    std::string s;
    for (std::size_t i = 0; i < t.topLevelCount(); ++i) {
        if (i) s += ",";
        s += shape(t.topLevel(i));
    }
    return s;
}

inline CatalogNode* byName(const CatalogTree& t, std::string_view utf8) {
    std::string name = G(utf8);
    for (CatalogNode* n : t.order())
        if (n->name() == name) return n;
    return nullptr;
}

// Every record still sits on the node whose name is its entry id.
inline bool recordsFollowNames(const CatalogTree& t) {
    for (const CatalogNode* n : t.order())
        if (n->record().entryId() != n->name()) return false;
    return true;
}

struct Recorder : CatalogObserver {
    std::vector<unsigned> changes;
    void catalogChanged(unsigned flags, const CatalogNode*) override { changes.push_back(flags); }
    bool saw(unsigned flag) const {
        for (unsigned f : changes)
            if (f & flag) return true;
        return false;
    }
};

} // namespace edtest
