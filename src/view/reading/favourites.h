#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "catalog/catalog_book.h"

// The favourites tree ("书签" tab, the book's bookmark tree): copies of entry records, kept per
// book in the catalog format as "sq" + book id in the settings folder.
namespace qk::view {

inline constexpr const char* kFavouritesTab = "书签";
inline constexpr const char* kAddFavourite = "添加到收藏(&A)";
inline constexpr const char* kDeleteFavourite = "删除";

std::filesystem::path favouritesFile(const std::filesystem::path& settingsFolder,
                                     std::string_view bookIdGbk);

// Adds `entry` (its record, without sub-entries) before the first favourite unless a favourite
// with the same entry id exists. True when it was added.
bool addFavourite(catalog::CatalogBook& book, const catalog::CatalogNode& entry);

// The catalog entry a favourite opens: every entry with the same id is selected in turn, so
// the last one in catalog order wins.
std::optional<std::size_t> favouriteTarget(const catalog::CatalogTree& catalog,
                                           std::string_view entryIdGbk);

} // namespace qk::view
