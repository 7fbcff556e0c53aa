/*
 * Resolves the paths of one book folder and carries its catalog through open, create and save. The
 * catalog file name comes from the catalog number, the keys from bookkeys.ini, and the backup
 * folder from the folder's own name. location bundles these for savemldata. open and load read the
 * catalog with iniloadtree and derive the images of both the tree and the recycle bin.
 */
#include "catalog/book_folder.h"

#include <system_error>

#include "catalog/editing/catalog_images.h"
#include "shell/display_settings.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "shell/start_settings.h"

namespace qk::catalog {

namespace fs = std::filesystem;

BookFolder::BookFolder(fs::path folder) : folder_(std::move(folder)) {}

std::string BookFolder::catalogNumber() const {
    return settingsfiles::catalogNumber(folder_);
}

fs::path BookFolder::catalogFile() const {
    return folder_ / catalogFileName(catalogNumber());
}

fs::path BookFolder::backupFolder() const {
    // Normalizing and dropping a trailing separator makes "books/b1/" give "books/b1bak", a
    // sibling, rather than a folder inside b1.
    fs::path bak = folder_.lexically_normal();
    if (!bak.has_filename()) bak = bak.parent_path();
    bak += "bak";
    return bak;
}

CatalogLocation BookFolder::location() const {
    CatalogLocation where;
    where.workingFolder = folder_;
    where.backupFolder = backupFolder();
    where.catalogNumber = catalogNumber();
    return where;
}

bool BookFolder::hasCatalog() const {
    std::error_code ec;
    return fs::is_regular_file(catalogFile(), ec);
}

pack::Keys BookFolder::keys() const {
    const IniFile ini = IniFile::load(keysFile());
    // Both stored values go to parseKeys as one comma-joined text, with "x" standing for a missing
    // one. When the file is absent or parseKeys gives nothing, the default keys are used.
    if (ini.exists()) {
        if (auto k = pack::parseKeys(ini.value("keys", "dajm", "x") + "," +
                                     ini.value("keys", "readdajm", "x")))
            return *k;
    }
    return pack::kDefaultBookKeys;
}

Status BookFolder::saveKeys(const pack::Keys& keys) const {
    // The two keys are separate entries; either write failing gives one error naming the keys
    // file.
    if (!writeinifile(keysFile(), "keys", "dajm", std::to_string(keys.pack)) ||
        !writeinifile(keysFile(), "keys", "readdajm", std::to_string(keys.unpack)))
        return Status::error("cannot write " + keysFile().string());
    return {};
}

OpenedBook BookFolder::open() const {
    return open(keys());
}

OpenedBook BookFolder::open(const pack::Keys& keys) const {
    OpenedBook out;
    out.location = location();
    out.catalogFile = catalogFile();
    auto book = std::make_unique<CatalogBook>();
    book->keys = keys;
    // On failure out.book stays null, so ok() is false and message holds the reason; location and
    // catalogFile are filled either way.
    if (Status st = load(*book); !st) {
        out.message = st.message();
        return out;
    }
    out.book = std::move(book);
    return out;
}

Status BookFolder::load(CatalogBook& book) const {
    const fs::path file = catalogFile();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Status::error("no catalog file " + file.string());
    // Only code 1 counts as loaded; otherwise the loader's message is used, or a generic one when
    // it gives none.
    const LoadResult r = iniloadtree(book, file, book.tree, 0);
    if (r.code != 1)
        return Status::error(r.message.empty() ? "not a catalog file: " + file.string()
                                               : r.message);
    deriveAllImages(book.tree);
    deriveAllImages(book.recycleBin);
    return {};
}

Status BookFolder::create(const pack::Keys& keys, double now) const {
    if (hasCatalog()) return Status::error(folder_.string() + " already holds a book");
    if (!fileutil::ensureDir(folder_)) return Status::error("cannot create " + folder_.string());
    CatalogBook book;
    book.keys = keys;
    book.catalogTime = now;
    // Marking the new book changed makes savemldata write the empty catalog instead of returning
    // at once.
    book.markChanged();
    return savemldata(book, location(), 0);
}

Status BookFolder::createSettings(double now) const {
    std::error_code ec;
    // Each settings record is written only when its file is absent, so existing settings are kept.
    if (!fs::exists(displaySettingsFile(folder_), ec))
        if (Status st = savesoftinis(readsoftinis(displaySettingsFile(folder_)), folder_); !st)
            return st;
    if (!fs::exists(startSettingsFile(folder_), ec)) {
        StartSettings start = newBookStartSettings(now);
        if (Status st = savefilestart1(start, {}, folder_); !st) return st;
    }
    return {};
}

Status BookFolder::save(CatalogBook& book, const CatalogLocation& where) {
    if (!book.catalogChanged) return {};
    return savemldata(book, where, 0);
}

} // namespace qk::catalog
