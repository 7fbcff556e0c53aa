/*
 * Opens a book folder into an OpenedBook and saves its catalog. Loading derives a backup folder
 * beside the working folder, then reads the catalog number from "wssetini" to name the catalog
 * file. It takes the keys from "bookkeys.ini" and loads the tree with iniloadtree. Any failure
 * leaves `book` null and sets `message`.
 */
#include "ui/catalog/book_folder.h"

#include "catalog/editing/catalog_images.h"
#include "shell/ini_file.h"
#include "store/packing/pack_keys.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// The two values from the "keys" section are joined with a comma. kDefaultBookKeys is used when
// the file is absent or parseKeys rejects the joined text.
pack::Keys bookKeys(const fs::path& folder) {
    IniFile ini = IniFile::load(folder / "bookkeys.ini");
    if (ini.exists()) {
        if (auto k = pack::parseKeys(ini.value("keys", "dajm", "x") + "," +
                                     ini.value("keys", "readdajm", "x")))
            return *k;
    }
    return pack::kDefaultBookKeys;
}

} // namespace

OpenedBook loadBookFolder(const fs::path& folder) {
    OpenedBook out;
    out.location.workingFolder = folder;
    // A trailing separator leaves no filename, so the parent is taken first. For example,
    // "/books/a/" gives "/books/a", and the backup folder becomes "/books/abak".
    fs::path bak = folder.lexically_normal();
    if (!bak.has_filename()) bak = bak.parent_path();
    bak += "bak";
    out.location.backupFolder = bak;
    // A missing file or key gives catalog number "0".
    out.location.catalogNumber = IniFile::load(folder / "wssetini").value("file", "filebh", "0");
    out.catalogFile = folder / catalog::catalogFileName(out.location.catalogNumber);

    auto book = std::make_unique<catalog::CatalogBook>();
    book->keys = bookKeys(folder);
    std::error_code ec;
    // The error_code overload keeps a failed status check from throwing; such a failure counts as
    // a missing catalog.
    if (!fs::is_regular_file(out.catalogFile, ec)) {
        out.message = "no catalog file " + out.catalogFile.string();
        return out;
    }
    const catalog::LoadResult r = catalog::iniloadtree(*book, out.catalogFile, book->tree, 0);
    // Only code 1 is success. Otherwise the loader's own message is used, or a generic one when it
    // gave none.
    if (r.code != 1) {
        out.message =
            r.message.empty() ? "not a catalog file: " + out.catalogFile.string() : r.message;
        return out;
    }
    // Images are derived for both the tree and the recycle bin, and only after a successful load.
    catalog::deriveAllImages(book->tree);
    catalog::deriveAllImages(book->recycleBin);
    out.book = std::move(book);
    return out;
}

Status saveBookCatalog(catalog::CatalogBook& book, const catalog::CatalogLocation& where) {
    // An unchanged catalog returns a default Status without writing.
    if (!book.catalogChanged) return {};
    return catalog::savemldata(book, where, 0);
}

} // namespace qk::ui
