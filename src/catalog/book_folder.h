#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "packing/pack_keys.h"
#include "shell/status.h"

// A book folder on the author's disk: the working folder holding the catalog file
// ("mltreefile" + the catalog number "filebh" of "wssetini"), the entry data files and the
// keys file "bookkeys.ini"; its catalog backups go to the sibling folder named after it +
// "bak". Every front-end opens, saves and re-keys books through here.
namespace qk::catalog {

// The keys file: section "keys", "dajm" (pack key) and "readdajm" (unpack key, plain: the file
// stays on the author's disk).
inline constexpr const char* kBookKeysFile = "bookkeys.ini";

struct OpenedBook {
    std::unique_ptr<CatalogBook> book;
    CatalogLocation location;
    std::filesystem::path catalogFile;
    std::string message; // UTF-8 reason when the book could not be opened
    bool ok() const { return book != nullptr; }
};

class BookFolder {
public:
    explicit BookFolder(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    // "wssetini" [file] filebh, "0" when the book has none.
    std::string catalogNumber() const;
    std::filesystem::path catalogFile() const;
    std::filesystem::path keysFile() const { return folder_ / kBookKeysFile; }
    std::filesystem::path backupFolder() const;
    // Where savemldata writes: working folder, backup folder and catalog number.
    CatalogLocation location() const;
    bool hasCatalog() const;

    // The stored keys, else the defaults.
    pack::Keys keys() const;
    Status saveKeys(const pack::Keys& keys) const;

    // Loads the catalog (`iniloadtree`) with `keys` (the stored ones when not given) and
    // derives every catalog image.
    OpenedBook open() const;
    OpenedBook open(const pack::Keys& keys) const;
    // The same into an empty `book`, with the keys it holds; the error says why (UTF-8).
    Status load(CatalogBook& book) const;

    // A new book here: the folder and an empty catalog packed with `keys`. Refused when the
    // folder already holds a catalog.
    Status create(const pack::Keys& keys, double now) const;
    // The book's settings records where they are missing: "db/upset/booksoftinis" with the
    // defaults, "db/upset/bookstart1" with a new GUID.
    Status createSettings(double now) const;

    // `savemldata` when the catalog is marked changed (nothing to do otherwise).
    static Status save(CatalogBook& book, const CatalogLocation& where);

private:
    std::filesystem::path folder_;
};

} // namespace qk::catalog
