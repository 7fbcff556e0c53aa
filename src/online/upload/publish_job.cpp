/*
 * Builds the inputs of the upload routines from a book folder and the account, then drives a
 * Publisher through one kind of run. Each entry point makes a fresh PublishBook with
 * publishBookOf. That copies the option paths and, through bookParamsOf, reads the folder's start
 * settings, text settings and start number. The Publisher then works on that PublishBook together
 * with the shared FTP connection, account state and panel. The full run re-keys a book whose keys
 * differ from the account's, while the search-data and entry commands refuse such a book instead.
 */
#include "online/upload/publish_job.h"

#include "catalog/book_folder.h"
#include "shell/ini_file.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "shell/start_settings.h"
#include "store/book_rekey.h"

namespace qk::online {

namespace fs = std::filesystem;

namespace {
// What the book settings dialog shows for a book that never stored a version.
constexpr const char* kDefaultBookVersion = "1.0.0.0";
} // namespace

// The keys and ids come from the account. The name, version and text values come from files in the
// folder, and each falls back to a default when it is empty.
BookParams bookParamsOf(const fs::path& folder, const ServerState& account) {
    BookParams p;
    p.keys = account.keys;
    p.userid = account.userId;
    p.bookid = account.bookId;
    const StartSettings start = readfilestart1(startSettingsFile(folder));
    p.bookname = start.bookName;
    if (p.bookname.empty()) {
        // When the start settings name no book, the folder's own name is used. "books/mine/"
        // normalizes to an empty filename, so its parent "books/mine" is taken, and the last part
        // of the absolute path, "mine", is converted to GBK.
        fs::path name = folder.lexically_normal();
        if (!name.has_filename()) name = name.parent_path();
        p.bookname = safepath::toGbk(fs::absolute(name).filename());
    }
    p.bookv = start.bookVersion.empty() ? std::string(kDefaultBookVersion) : start.bookVersion;
    const IniFile txt = IniFile::load(settingsfiles::txtinifile(folder));
    // A key missing from the text settings gives an empty string, so the login, caption and notice
    // may each be empty.
    p.loginname = txt.value("txt", "loginname", "");
    p.loginpass = txt.value("txt", "loginpass", "");
    p.bttxt = txt.value("txt", "bttxt", "");
    p.tstxt = txt.value("txt", "tstxt", "");
    p.startbh = settingsfiles::startNumber(folder);
    return p;
}

PublishJob::PublishJob(FtpConnection& ftp, ServerState& account, UploadPanel& panel)
    : ftp_(ftp), account_(account), panel_(panel) {}

// Re-keying comes before publishBookOf, so the upload packs with the account's keys. A failed
// re-key returns with rekeyed still false and nothing sent.
PublishOutcome PublishJob::run(catalog::CatalogBook& book, const PublishOptions& o) {
    PublishOutcome out;
    const catalog::BookFolder folder(o.folder);
    // Readers unpack with the keys the account publishes.
    if (!(book.keys == account_.keys)) {
        out.report.status =
            store::rekeyBook(folder, book, account_.keys, o.tempData / "publish-rekey");
        if (!out.report.status) return out;
        out.rekeyed = true;
    }
    // Without resume the stored position is reset to 0, so upalldata walks from the top and skips
    // only entries already flagged as on the server.
    if (!o.resume) settingsfiles::setUploadPosition(o.folder, 0);

    PublishBook pb = publishBookOf(book, o);
    // The catalog goes up at every publish: readers compare their copy by its time stamp.
    book.notUploaded = true;

    Publisher publisher(ftp_, account_, pb, panel_);
    out.report = publisher.upalldata();
    // The template goes up only after an uncancelled, successful upalldata. Its status is not
    // added to the report, and hasTemplate ends true only when it was stored.
    if (out.report.status && !panel_.cancelled()) publisher.uploadTemplate(&out.hasTemplate);
    out.filesStored = publisher.filesStored();
    return out;
}

// pb.book points at the caller's book, so the flags the Publisher changes land in it. The book
// folder also serves as the settings folder.
PublishBook PublishJob::publishBookOf(catalog::CatalogBook& book, const PublishOptions& o) const {
    const catalog::BookFolder folder(o.folder);
    PublishBook pb;
    pb.book = &book;
    pb.working = o.folder;
    pb.backup = folder.backupFolder();
    pb.settingsFolder = o.folder;
    pb.tempData = o.tempData;
    pb.home = o.home;
    pb.skinChoice = o.skinChoice;
    pb.catalogNumber = folder.catalogNumber();
    pb.params = bookParamsOf(o.folder, account_);
    return pb;
}

PublishOutcome PublishJob::runSearchData(catalog::CatalogBook& book, const PublishOptions& o) {
    PublishOutcome out;
    // Search data packed with other keys than the published entries would not unpack.
    if (!(book.keys == account_.keys)) {
        out.report.status = Status::error("publish the book before its search data");
        return out;
    }
    PublishBook pb = publishBookOf(book, o);
    Publisher publisher(ftp_, account_, pb, panel_);
    out.report = publisher.uphtmlsearchdata();
    out.filesStored = publisher.filesStored();
    return out;
}

PublishOutcome PublishJob::runCommand(catalog::CatalogBook& book, const PublishOptions& o,
                                      Command command, std::size_t index) {
    PublishOutcome out;
    // Only Entry and Branch check the keys; Settings and Template go up whatever keys the book
    // holds.
    const bool entries = command == Command::Entry || command == Command::Branch;
    if (entries && !(book.keys == account_.keys)) {
        out.report.status = Status::error("publish the book before single entries");
        return out;
    }
    PublishBook pb = publishBookOf(book, o);
    Publisher publisher(ftp_, account_, pb, panel_);
    switch (command) {
    case Command::Entry:
        out.report.status = publisher.uploadEntry(index);
        if (out.report.status) {
            out.report.entriesSent = 1;
            // The sent entry leaves the server's catalog out of date, and the flag lets a later
            // publish send it.
            book.notUploaded = true;
        }
        break;
    case Command::Branch:
        // uploadBranch fills the whole report itself, including the entry count and any space
        // refusal.
        out.report = publisher.uploadBranch(index);
        break;
    case Command::Settings:
        // The settings run answers with text, so report.status stays at its default.
        out.message = publisher.uploadSettings();
        break;
    case Command::Template:
        out.report.status = publisher.uploadTemplate(&out.hasTemplate);
        break;
    }
    out.filesStored = publisher.filesStored();
    return out;
}

std::string PublishJob::spaceStatistics(catalog::CatalogBook& book, const PublishOptions& o) {
    PublishBook pb = publishBookOf(book, o);
    // Only local file sizes are read. The constructor still hooks the connection's progress to the
    // panel, and the destructor unhooks it.
    const Publisher publisher(ftp_, account_, pb, panel_);
    return publisher.spaceStatistics();
}

PublishOutcome PublishJob::run(const PublishOptions& o) {
    const catalog::BookFolder folder(o.folder);
    // The opened book lives only for this call, so changes reach later runs only through what the
    // run writes to disk.
    catalog::OpenedBook opened = folder.open();
    if (!opened.ok()) {
        PublishOutcome out;
        out.report.status = Status::error(opened.message);
        return out;
    }
    return run(*opened.book, o);
}

} // namespace qk::online
