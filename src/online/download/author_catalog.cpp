/*
 * Fetches an author's catalog file back from the server into a book folder, with a rollback if
 * anything fails. The current local catalog is renamed aside first. A failed download, a failed
 * key save or a catalog that does not open then deletes whatever arrived and renames the aside
 * copy back through one lambda. The download uses fileftpdown in kAlways mode with a default
 * context.
 */
#include "online/download/author_catalog.h"

#include <system_error>

#include "catalog/book_folder.h"
#include "catalog/catalog_file.h"
#include "online/download/fileftpdown.h"
#include "shell/file_util.h"

namespace qk::online {

namespace fs = std::filesystem;

Status restoreAuthorCatalog(HttpClient& http, const ServerState& account,
                            const fs::path& bookFolder, ServerCatalog which) {
    // With no paths there is no address to build, so this returns before anything on disk is
    // touched.
    if (account.paths.empty()) return Status::error("no web host in force");
    const catalog::BookFolder folder(bookFolder);
    const bool backup = which == ServerCatalog::Backup;
    // The backup exists only for the unnumbered catalog name.
    const std::string number = backup ? std::string("0") : folder.catalogNumber();
    const fs::path local = bookFolder / catalog::catalogFileName(number);
    // For the backup the catalog number is "0", and "bak" goes between the file name and ".zip".
    const std::string remote = account.paths.bookFolderAddress() + "mldata/" +
                               local.filename().string() + (backup ? "bak" : "") + ".zip";

    std::error_code ec;
    fs::create_directories(bookFolder, ec);
    fs::path aside = local;
    // The two kinds use different suffixes, so a current restore and a backup restore never share
    // one aside file.
    aside += backup ? "~6" : "~5";
    const bool hadLocal = fs::is_regular_file(local, ec);
    if (hadLocal) {
        // An aside file left by an earlier run is dropped first, so after the rename the aside
        // file holds only the catalog moved now.
        fs::remove(aside, ec);
        fs::rename(local, aside, ec);
        if (ec) return Status::error("cannot move " + local.string() + ": " + ec.message());
    }
    // Errors are ignored here because the caller is already returning a failure.
    auto putBack = [&] {
        std::error_code e;
        fs::remove(local, e);
        if (hadLocal) fs::rename(aside, local, e);
    };

    const DownloadContext ctx;
    const DownloadResult d = fileftpdown(http, ctx, remote, local, 0, kAlways);
    // The catalog was moved aside, so fileftpdown sees no local copy and its keep-local paths
    // return an empty file, which this test treats as failure.
    if (d.file.empty() || d.outcome == kUnreachable || !fs::is_regular_file(local, ec)) {
        putBack();
        return Status::error("下载目录树出错!" + (d.error.empty() ? std::string() : " " + d.error));
    }
    // A book folder made for this server has no keys yet: the account's pack its catalog.
    if (!fs::exists(folder.keysFile(), ec)) {
        if (Status st = folder.saveKeys(account.keys); !st) {
            putBack();
            return st;
        }
    }
    // Opening is the check that the downloaded catalog unpacks with the folder's keys.
    if (!folder.open().ok()) {
        putBack();
        return Status::error("目录树数据解包出错!");
    }
    return {};
}

} // namespace qk::online
