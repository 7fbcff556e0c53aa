/*
 * Applies the end of an in-place name edit. The name is cleaned, and an empty or unchanged result
 * leaves the tree and the change mark as they were.
 */
#include "catalog/editing/rename_entry.h"

#include "catalog/editing/add_entry.h"
#include "catalog/editing/change_mark.h"
#include "catalog/editing/edit_messages.h"

namespace qk::catalog {

EditResult renameEntry(CatalogBook& book, CatalogNode* node, std::string_view newName) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    std::string name = cleanEntryName(newName);
    if (name.empty()) return EditResult::none(node);
    // The comparison is made after cleaning, so added blanks alone count as no change.
    if (name == node->name()) return EditResult::none(node);
    book.tree.setName(node, std::move(name));
    savemarkzt(book);
    return EditResult::ok(node);
}

} // namespace qk::catalog
