#pragma once

#include <filesystem>

#include "catalog/book_folder.h"
#include "catalog/catalog_book.h"
#include "packing/pack_keys.h"
#include "shell/status.h"

namespace qk::store {

// Repacks every entry data file and the catalog of `book` (open from `folder`) with `to`, and
// stores `to` in the book's keys file, so that readers who get the account's keys can unpack
// what the book holds. `scratch` is emptied and used for one entry at a time. A run that stopped
// half-way is finished by the next one: entries that already unpack with `to` are left as
// they are.
Status rekeyBook(const catalog::BookFolder& folder, catalog::CatalogBook& book, pack::Keys to,
                 const std::filesystem::path& scratch);

} // namespace qk::store
