#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_result.h"

// Category entries (record byte 344) and the references filed under them (byte 345: a copy of
// another entry's record, sharing its entry id and data file).
namespace qk::catalog {

// "设置当前目录为分类目录" (true) / "取消当前目录为分类目录" (false); the result carries the
// success message.
EditResult setCategory(CatalogBook& book, CatalogNode* node, bool category);

// "当前目录加入到分类目录": fills `picker` (cleared first) with every category entry in catalog
// order, each with a copy of its record whose data length holds the category's catalog index.
// Refused with msg::kNoCategories when there is none.
EditResult fillCategoryPicker(const CatalogTree& tree, CatalogTree& picker);

// The catalog's category entry a picker node stands for (nullptr when it is gone).
CatalogNode* categoryOfPick(const CatalogTree& tree, const CatalogNode* pick);

// Files `entry` under `category` as its first child: a reference copy of its record.
EditResult fileUnderCategory(CatalogBook& book, CatalogNode* category, const CatalogNode* entry);

// "添加修改时间为" N "天前的目录到分类": files every entry modified later than now minus
// `daysText` days (not a number: 2) that is neither a category nor a reference and whose
// entry id is not yet among the category's sub-entries. `now` 0 = the clock. The result's
// message is empty; `filed` says how many were filed.
struct FilingResult : EditResult {
    std::size_t filed = 0;
};
FilingResult fileRecentUnderCategory(CatalogBook& book, CatalogNode* category,
                                     std::string_view daysText, double now = 0);

// The reference record filed for an entry: its record with byte 344 = 0 and byte 345 = 1.
EntryRecord referenceRecord(const EntryRecord& source);

} // namespace qk::catalog
