#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "shell/status.h"

// A book folder opened for editing: the working folder holding the catalog file
// ("mltreefile" + the number in "wssetini") and the entry data files. The keys come from the
// book's "bookkeys.ini" when it has one.
namespace qk::ui {

struct OpenedBook {
    std::unique_ptr<catalog::CatalogBook> book;
    catalog::CatalogLocation location;
    std::filesystem::path catalogFile;
    std::string message; // UTF-8 reason when the book could not be opened
    bool ok() const { return book != nullptr; }
};

// Loads the catalog with `iniloadtree` and derives every catalog image.
OpenedBook loadBookFolder(const std::filesystem::path& folder);

// `savemldata` when the catalog is marked changed (nothing to do otherwise).
Status saveBookCatalog(catalog::CatalogBook& book, const catalog::CatalogLocation& where);

} // namespace qk::ui
