/*
 * Turns entries into categories and files reference copies of entries under them. The picker tree
 * lists categories, each with its catalog index stored in the data length; categoryOfPick reads
 * that index back and checks the entry id. Filing inserts a reference record as the category's
 * first child and refreshes the category's image. Each changing command then reports the category
 * changed and calls savemarkzt.
 */
#include "catalog/editing/categories.h"

#include <charconv>
#include <unordered_set>
#include <vector>

#include "catalog/editing/add_entry.h"
#include "catalog/editing/catalog_images.h"
#include "catalog/editing/change_mark.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/tree_walk.h"
#include "shell/delphi_time.h"
#include "shell/gbk.h"

namespace qk::catalog {

namespace {

// Days used when the text is empty or is not a whole integer.
constexpr double kDefaultDays = 2;

double readDays(std::string_view text) {
    std::string t = gbk::trim(text);
    long long v = 0;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, v);
    // The whole trimmed text must parse: "7" gives 7, while "7d" or "" gives 2.
    if (t.empty() || ec != std::errc() || p != end) return kDefaultDays;
    return static_cast<double>(v);
}

CatalogNode* fileOne(CatalogTree& tree, CatalogNode* category, const CatalogNode& entry) {
    CatalogNode* ref =
        tree.insert(category, Attach::AddChildFirst, entry.name(), referenceRecord(entry.record()));
    deriveImage(ref);
    // If the category's image is automatic, gaining its first child switches it to the branch
    // image.
    refreshImage(category);
    return ref;
}

} // namespace

EntryRecord referenceRecord(const EntryRecord& source) {
    EntryRecord r = source;
    r.setCategory(false);
    r.setReference(true);
    return r;
}

EditResult setCategory(CatalogBook& book, CatalogNode* node, bool category) {
    if (!node) return EditResult::refuse(msg::kNoEntries);
    node->record().setCategory(category);
    book.tree.recordChanged(node);
    savemarkzt(book);
    return EditResult::ok(node, category ? msg::kCategorySet : msg::kCategoryCleared);
}

EditResult fillCategoryPicker(const CatalogTree& tree, CatalogTree& picker) {
    picker.clear();
    const auto& order = tree.order();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const CatalogNode* n = order[i];
        if (!n->record().isCategory()) continue;
        EntryRecord r = n->record();
        // The picker copy's data length holds i, the index in tree order, which categoryOfPick
        // reads back.
        r.setDataLength(static_cast<std::int32_t>(i));
        CatalogNode* pick = picker.insert(nullptr, Attach::Add, n->name(), r);
        deriveImage(pick);
    }
    if (picker.empty()) return EditResult::refuse(msg::kNoCategories);
    return EditResult::ok(picker.firstTopLevel());
}

CatalogNode* categoryOfPick(const CatalogTree& tree, const CatalogNode* pick) {
    if (!pick) return nullptr;
    std::int32_t index = pick->record().dataLength();
    if (index < 0) return nullptr;
    CatalogNode* n = tree.nodeAt(static_cast<std::size_t>(index));
    // The index is only a hint; make sure it still names the same category.
    if (!n || !n->record().isCategory() || n->record().entryId() != pick->record().entryId())
        return nullptr;
    return n;
}

EditResult fileUnderCategory(CatalogBook& book, CatalogNode* category, const CatalogNode* entry) {
    if (!category || !entry) return EditResult::refuse(msg::kNoEntries);
    // A category no longer in the tree is ignored without a message.
    if (!inTree(book.tree, category)) return EditResult::none();
    // Refused when one more entry would not fit.
    if (EditResult limit = checkEntryLimit(book.tree); limit.refused()) return limit;
    CatalogNode* ref = fileOne(book.tree, category, *entry);
    book.tree.recordChanged(category);
    savemarkzt(book);
    return EditResult::ok(ref);
}

FilingResult fileRecentUnderCategory(CatalogBook& book, CatalogNode* category,
                                     std::string_view daysText, double now) {
    FilingResult result;
    if (!category) {
        static_cast<EditResult&>(result) = EditResult::refuse(msg::kNoEntries);
        return result;
    }
    if (!inTree(book.tree, category)) return result;
    // Only entries modified strictly after `since` qualify. For example, now 45000.5 with "3"
    // gives since = 44997.5.
    double since = (now != 0 ? now : dtime::now()) - readDays(daysText);
    std::unordered_set<std::string> present;
    // Holds the entry ids already filed anywhere below the category. Inserting into it later also
    // stops one id from being filed twice in a run.
    forEachDescendant(category, [&](CatalogNode* n) { present.insert(n->record().entryId()); });

    // Snapshot first: filing inserts nodes and changes the order.
    std::vector<CatalogNode*> candidates;
    for (CatalogNode* n : book.tree.order()) {
        const EntryRecord& r = n->record();
        if (r.isCategory() || r.isReference()) continue;
        double modified = 0;
        // Records whose modification time does not parse are skipped.
        if (!dtime::parseStandard(r.modified(), modified) || modified <= since) continue;
        if (!present.insert(r.entryId()).second) continue;
        candidates.push_back(n);
    }
    // The limit is checked before each filing. A full catalog stops the run part way, and the
    // result keeps both the refusal and the count filed so far.
    for (CatalogNode* n : candidates) {
        if (EditResult limit = checkEntryLimit(book.tree); limit.refused()) {
            static_cast<EditResult&>(result) = limit;
            break;
        }
        fileOne(book.tree, category, *n);
        ++result.filed;
    }
    // With nothing filed, the result stays `nothing` (or the refusal) and the book is not marked
    // changed.
    if (result.filed > 0) {
        book.tree.recordChanged(category);
        savemarkzt(book);
        if (!result.refused()) result.outcome = EditOutcome::done;
    }
    return result;
}

} // namespace qk::catalog
