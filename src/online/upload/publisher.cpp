/*
 * Sends a book's entry data, search data, catalog, settings and page template to the FTP server,
 * and keeps the catalog's on-server flags in step. A Publisher borrows the connection, account
 * state, PublishBook and panel; it routes transfer progress to the panel while it exists. Every
 * store goes through ftpputdata, which retries once after reconnecting and creating remote
 * folders, counts the stores and logs failures. upalldata walks the entries from a saved position
 * under the space limit, saves the catalog with an upload prefix at intervals, and finally sends
 * the settings and catalog through upmldata. The members panelShown_, stored_, sinceConnect_ and
 * catalogBytes_ carry state between these calls.
 */
#include "online/upload/publisher.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "appearance/custom_skin_choice.h"
#include "catalog/catalog_file.h"
#include "online/remote_folders.h"
#include "online/upload/folder_package.h"
#include "online/upload/rights_file.h"
#include "packing/raw_file.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "store/attachments/attachment_file.h"
#include "store/data_file.h"
#include "store/payload.h"
#include "view/content_kind.h"

namespace qk::online {
namespace fs = std::filesystem;

namespace {

// Returns -1 when the size cannot be read, for example for a missing file; callers clamp that to
// 0.
std::int64_t fileSize(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? -1 : static_cast<std::int64_t>(n);
}

// Returns the text up to the first CR or LF. An unreadable file, or one starting with a line
// break, gives an empty string.
std::string firstLine(const fs::path& p) {
    std::string text;
    if (!fileutil::readFile(p, text)) return {};
    std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

} // namespace

fs::path netErrorLog(const fs::path& home) {
    return home / "neterror.txt";
}

bool isInvalidPortError(std::string_view errorText) {
    // The match ignores case (the text is lowered as GBK) and looks for these marks anywhere. "425
    // EPRT refused" matches through "eprt".
    std::string lower = gbk::lower(errorText);
    for (const char* mark : {"invalid port", "port failed", "eprt", "accept failed",
                             "failed to do port", "weird pasv", "pasv reply", "epsv"})
        if (lower.find(mark) != std::string::npos) return true;
    return false;
}

Publisher::Publisher(FtpConnection& ftp, ServerState& state, PublishBook& book, UploadPanel& panel)
    : ftp_(ftp), state_(state), pb_(book), panel_(panel) {
    // The callback captures this, so it must be cleared before the Publisher goes away.
    ftp_.control().setProgress(
        [this](std::int64_t done, std::int64_t total) { panel_.progress(done, total); });
}

// The connection outlives the run: its progress must not call into a gone panel.
Publisher::~Publisher() {
    ftp_.control().setProgress(nullptr);
}

Status Publisher::ftpconnect2() {
    ftp_.disconnect();
    // Each reconnect restarts the count that ftpputdata uses to reconnect after kReconnectEvery
    // stores. Most callers ignore the returned status.
    sinceConnect_ = 0;
    return ftp_.connect(5000);
}

// Gives the part of the FTP path in front of the HTTP path, which createwebdir receives. With
// ftpPath "/www/site/" and httpPath "site/" the result is "/www/". It is empty when the HTTP path
// starts with "http", is longer than the FTP path, or is not its ending.
std::string Publisher::siteRootPart() const {
    const std::string& f = state_.paths.ftpPath;
    const std::string& h = state_.paths.httpPath;
    if (h.rfind("http", 0) == 0 || f.size() < h.size()) return {};
    if (f.compare(f.size() - h.size(), h.size(), h) != 0) return {};
    return f.substr(0, f.size() - h.size());
}

void Publisher::logFailure(const fs::path& local, const std::string& server, double when) {
    // Three lines per failure; the log sits in the home folder (never a fixed drive path).
    fileutil::ensureDir(pb_.home);
    // Each record is appended as three lines: the local path in GBK, the server name, and the
    // formatted time. A log that cannot be opened drops the record.
    std::ofstream out(netErrorLog(pb_.home), std::ios::binary | std::ios::app);
    if (!out) return;
    out << safepath::toGbk(local) << "\r\n"
        << server << "\r\n"
        << dtime::formatStandard(when) << "\r\n";
}

Status Publisher::ftpputdata(const fs::path& local, std::string serverName, bool keepName) {
    // Unless keepName is set, a name without ".asp" gets ".zip", so "data/12" is stored as
    // "data/12.zip". The bookkeeping below then records the final name.
    if (!keepName && serverName.find(".asp") == std::string::npos) serverName += ".zip";
    const double firstAttempt = dtime::now();
    auto stored = [&]() {
        ++stored_;
        storedNames_.push_back(serverName);
        // The counter reaches kReconnectEvery + 1 before the reconnect resets it to 0, so that
        // many stores share one connection.
        if (++sinceConnect_ > kReconnectEvery) ftpconnect2();
        return Status();
    };
    Status st = ftp_.store(local, serverName);
    if (st) return stored();
    // A first failure may come from a stale connection or a missing remote folder, so both are
    // dealt with before the single retry.
    ftpconnect2();
    createwebdir(ftp_, serverName, siteRootPart());
    st = ftp_.store(local, serverName);
    if (st) return stored();
    ftpconnect2();
    if (isInvalidPortError(st.message())) {
        // Active mode is refused somewhere on the way: passive until the program ends.
        ftp_.setPassive(true);
    }
    std::string text = std::string(uploadtext::kNetFailed) + st.message();
    panel_.notice(text);
    // The log gets the time of the first attempt, not the time of the last failure.
    logFailure(local, serverName, firstAttempt);
    return Status::error(text);
}

Status Publisher::updata(const fs::path& local, std::string_view serverName, int kind) {
    std::error_code ec;
    // A missing local file returns success without sending, so callers treat it as done.
    if (!fs::is_regular_file(local, ec)) return {};
    const std::int64_t size = fileSize(local);
    bool showedHere = false;
    // The large-file message appears only when no run already shows the panel, and this call hides
    // only what it showed itself.
    if (!panelShown_ && size > kLargeFile) {
        panel_.show(uploadtext::kWaitLarge);
        showedHere = true;
    }
    std::string name;
    std::string localName = safepath::toGbk(local.filename());
    // Kind 1 puts the file under the data path, named by serverName or else the local name. Kind 2
    // is the catalog under "mldata/" with its local name. Any other kind uses serverName as given.
    if (kind == 1) {
        name =
            state_.paths.ftpDataPath + (serverName.empty() ? localName : std::string(serverName));
    } else if (kind == 2) {
        name = state_.paths.ftpPath + "mldata/" + localName;
    } else {
        name = std::string(serverName);
    }
    Status st;
    if (kind == 2) {
        // The new catalog goes up under a scratch name first: the server never holds the
        // backup alone when the store fails.
        st = ftpputdata(local, name + "~up", false);
        if (st) {
            std::int64_t old = -1;
            // A server catalog larger than kCatalogBackupMin replaces the previous "bak.zip"
            // backup. A smaller one is just deleted. When its size cannot be read, nothing is
            // removed.
            if (ftp_.size(name + ".zip", old) && old > kCatalogBackupMin) {
                ftp_.remove(name + "bak.zip");
                ftp_.rename(name + ".zip", name + "bak.zip");
            } else if (old >= 0) {
                ftp_.remove(name + ".zip");
            }
            // ftpputdata added ".zip" to the scratch name, so "~up.zip" is renamed. The name it
            // recorded last is then replaced with the final one.
            st = ftp_.rename(name + "~up.zip", name + ".zip");
            if (st) storedNames_.back() = name + ".zip";
        }
    } else {
        st = ftpputdata(local, name, false);
    }
    if (showedHere) panel_.hide();
    return st;
}

// Sends the entry's data file under its data file name with '/' separators, then its attachments.
// The on-server flag is set only when every step succeeded.
Status Publisher::upsmldata(std::size_t index) {
    catalog::CatalogNode* node = pb_.book->tree.nodeAt(index);
    if (!node) return Status::error("no entry " + std::to_string(index));
    catalog::EntryRecord& rec = node->record();
    std::string why;
    auto dataFile = store::dataFilePath(pb_.working, rec, &why);
    if (!dataFile) return Status::error(why);
    fs::path local = *dataFile;
    std::string server = rec.dataFileName('/');

    // A linked outside document goes up instead of the entry data file.
    fs::path link = *dataFile;
    // The ".out" file applies only when three things hold: its formatted modification time equals
    // the record's modified text, its first line names an existing file, and the content kind has
    // an extension. That file is then sent, with the extension added to the server name.
    link += ".out";
    std::error_code ec;
    if (fs::is_regular_file(link, ec)) {
        const auto made = dtime::fileModifiedDays(link);
        if (made && dtime::formatStandard(*made) == rec.modified()) {
            fs::path outside = safepath::fromGbk(firstLine(link));
            auto ext = view::getfileext(rec.contentKind());
            if (!outside.empty() && fs::is_regular_file(outside, ec) && ext) {
                local = outside;
                server += *ext;
            }
        }
    }
    Status st = updata(local, server, 1);
    // The entry's attachments travel with it; a server copy of attachments since deleted goes.
    const fs::path attachments = store::attachmentFilePath(*dataFile);
    const std::string attachmentsServer = rec.dataFileName('/') + store::kAttachmentFileSuffix;
    if (st && fs::is_regular_file(attachments, ec)) {
        st = updata(attachments, attachmentsServer, 1);
    } else if (st) {
        // The result of the removal does not affect st, so a missing server copy is no error.
        ftp_.remove(state_.paths.ftpDataPath + attachmentsServer + ".zip");
    }
    if (st) {
        rec.setOnServer(1);
        // Setting catalogChanged makes the next saveCatalog write the new flag.
        pb_.book->catalogChanged = true;
    }
    return st;
}

Status Publisher::upsearchmldata(std::size_t index) {
    catalog::CatalogNode* node = pb_.book->tree.nodeAt(index);
    if (!node) return Status::error("no entry " + std::to_string(index));
    catalog::EntryRecord& rec = node->record();
    auto dataFile = store::dataFilePath(pb_.working, rec);
    if (!dataFile) return Status::error("the entry id is not a plain name");
    fs::path local = *dataFile;
    // The search data is the companion "~s" file of the entry's data file, sent under the data
    // file name plus "~s".
    local += "~s";
    std::error_code ec;
    // Only a file that was actually sent marks the search data as on the server.
    if (!fs::is_regular_file(local, ec)) return {};
    Status st = updata(local, rec.dataFileName('/') + "~s", 1);
    if (st) {
        rec.setSearchOnServer(1);
        pb_.book->catalogChanged = true;
    }
    return st;
}

// savemldata receives the upload prefix; callers pass firstNotUploaded() or 0. catalogBytes_
// changes only on success and counts the written bytes plus the prefix, which is the catalog share
// of the space total.
Status Publisher::saveCatalog(std::int32_t uploadPrefix) {
    catalog::CatalogLocation where;
    where.workingFolder = pb_.working;
    where.backupFolder = pb_.backup;
    where.catalogNumber = pb_.catalogNumber;
    pb_.book->catalogChanged = true;
    std::uint64_t written = 0;
    Status st = catalog::savemldata(*pb_.book, where, uploadPrefix, &written);
    if (st) catalogBytes_ = written + catalog::kCatalogPrefixSize;
    return st;
}

// Returns the index, in tree order, of the first entry not flagged as on the server, or the size
// when every entry is.
std::size_t Publisher::firstNotUploaded() const {
    const auto& order = pb_.book->tree.order();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->record().onServer() != 1) return i;
    return order.size();
}

// Mode 5 counts all content and search sizes; any other mode counts only what is flagged as on the
// server. Negative data lengths and missing "~s" files count 0. For 3000 bytes of content on the
// server and 500 of unsent search data, mode 5 gives 3500 and mode 1 gives 3000.
std::int64_t Publisher::getupalldata(int mode) const {
    std::int64_t used = 0;
    for (const catalog::CatalogNode* n : pb_.book->tree.order()) {
        const catalog::EntryRecord& r = n->record();
        std::int64_t content = r.dataLength() > 0 ? r.dataLength() : 0;
        std::int64_t search = 0;
        if (auto f = store::dataFilePath(pb_.working, r)) {
            fs::path s = *f;
            s += "~s";
            search = std::max<std::int64_t>(0, fileSize(s));
        }
        if (mode == 5) {
            used += content + search;
        } else {
            if (r.onServer() == 1) used += content;
            if (r.searchOnServer() == 1) used += search;
        }
    }
    return used;
}

std::string Publisher::spaceStatistics() const {
    // Kilobytes rounded as the settings dialogs round (halves to even).
    auto kb = [](std::int64_t bytes) {
        // Under the default rounding mode, 1536 bytes (1.5) becomes "2", and 2560 bytes (2.5) also
        // becomes "2".
        return std::to_string(
            static_cast<std::int64_t>(std::nearbyint(static_cast<double>(bytes) / 1024.0)));
    };
    const fs::path catalogFile = pb_.working / catalog::catalogFileName(pb_.catalogNumber);
    const fs::path settings = pb_.tempData / safepath::fromGbk(state_.bookId) / "settmp1";
    // The settings estimate is the last settings package plus the template package plus 1 MiB;
    // missing files count 0.
    const std::int64_t config =
        std::max<std::int64_t>(0, fileSize(settings)) +
        std::max<std::int64_t>(0, fileSize(pb_.settingsFolder / "htmlmodel")) + 1048576;
    return "数据空间:" + kb(getupalldata(5)) + "K" + "  目录空间：" +
           kb(std::max<std::int64_t>(0, fileSize(catalogFile))) + "K" +
           "  配置文件占用空间约为:" + kb(config) + "K";
}

// A negative result means the limit is exceeded. With a 10 MB limit, 10485760 minus used bytes
// minus kSpaceReserve is returned.
std::int64_t Publisher::freeSpace(std::int64_t limitMb, std::int64_t used) {
    return limitMb * 1048576LL - used - kSpaceReserve;
}

std::string Publisher::spaceMessage(std::size_t index, const char* ending) const {
    return std::string(uploadtext::kSpaceHead) + std::to_string(state_.spaceLimitMb) +
           uploadtext::kSpaceMiddle + std::to_string(index) + ending;
}

bool Publisher::refuseSpace(std::int64_t free, std::size_t index, const char* ending,
                            PublishReport& report) {
    // A limit of 0 or less never refuses. Callers subtract the entry's size first, so the refusal
    // comes before the entry that would overflow.
    if (state_.spaceLimitMb <= 0 || free >= 0) return false;
    std::string text = spaceMessage(index, ending);
    panel_.notice(text);
    report.status = Status::error(text);
    report.spaceRefused = true;
    return true;
}

// Counts the parts that went up, at most 4: two settings files, the "db" package, and the page
// with the rights file. A missing settings file or missing "db" folder still counts.
// uploadSettings compares the count with 4.
int Publisher::upsoftinidata(bool catalogFolder) {
    int parts = 0;
    const fs::path upset = pb_.settingsFolder / "db" / "upset";
    const std::string& ftpPath = state_.paths.ftpPath;
    std::error_code ec;
    for (auto [localName, serverName] : {std::pair{"booksoftinis", "iniset/inibook.zip"},
                                         std::pair{"bookstart1", "iniset/bookstart.zip"}}) {
        fs::path local = upset / localName;
        // The Status converts to true on success, so a stored file counts like an absent one.
        if (!fs::is_regular_file(local, ec) || ftpputdata(local, ftpPath + serverName, true))
            ++parts;
    }

    // The author's custom skin goes with the settings. Like the other parts it shows no
    // message of its own: a skin that cannot be copied leaves readers their ordinary frame.
    if (!pb_.skinChoice.empty())
        (void)appearance::copyCustomSkinToBook(pb_.skinChoice, pb_.settingsFolder / "db");

    // The whole "db" folder as one package with its trailer (readers compare the trailer).
    const fs::path db = pb_.settingsFolder / "db";
    if (!fs::is_directory(db, ec)) {
        ++parts;
    } else {
        // spaceStatistics reads this same scratch path for its estimate.
        fs::path scratch = pb_.tempData / safepath::fromGbk(state_.bookId) / "settmp1";
        fileutil::ensureDir(scratch.parent_path());
        fileutil::removeQuietly(scratch);
        Status st = writeFolderPackage(db, scratch, publicSettingsKeys(state_.keys), {"nofile"});
        if (st) {
            // The 9-byte trailer is appended after the package that writeFolderPackage wrote.
            std::ofstream out(scratch, std::ios::binary | std::ios::app);
            std::string trailer = packageTrailer(dtime::now());
            out.write(trailer.data(), static_cast<std::streamsize>(trailer.size()));
            if (!out) st = Status::error("cannot write " + scratch.string());
        }
        if (st) st = ftpputdata(scratch, ftpPath + "iniset/setfile.zip", true);
        if (st) ++parts;
    }

    BookParams params = pb_.params;
    // The page carries the account's keys, whatever keys the book parameters held.
    params.keys = state_.keys;
    auto sendPage = [&] {
        return upqkwebpath(ftp_, ftpPath, state_.paths.webHost, state_.paths.httpPath,
                           pb_.settingsFolder, catalogFolder, params);
    };
    Status page = sendPage();
    if (!page) {
        // A new book folder may not have its "userlogin/" yet.
        createwebdir(ftp_, ftpPath + "userlogin/qkwebpath.asp", siteRootPart());
        page = sendPage();
    }
    // The server's copy of the rights and keys goes with the page that names the book.
    if (page && pb_.book)
        page =
            ftp_.storeData(rightsFileText(pb_.book->tree, state_.keys), ftpPath + kRightsFileName);
    // The page and the rights file count as one part and one store, recorded under the page's
    // name.
    if (page) {
        ++parts;
        ++stored_;
        storedNames_.push_back(ftpPath + "userlogin/qkwebpath.asp");
    }
    return parts;
}

Status Publisher::uploadTemplate(bool* hasTemplate) {
    const fs::path page = pb_.settingsFolder / "htmlmodel.htm";
    std::error_code ec;
    // A book without "htmlmodel.htm" succeeds with nothing sent and reports no template.
    if (!fs::is_regular_file(page, ec)) {
        if (hasTemplate) *hasTemplate = false;
        return {};
    }
    const fs::path package = pb_.settingsFolder / "htmlmodel";
    {
        pack::RawFile out(package, pack::RawFile::Open::create);
        if (!out.isOpen()) return Status::error("cannot write " + package.string());
        // The header is 13 bytes: the format byte, the current time as an 8-byte double, then
        // zeros. The payload is appended after it.
        std::uint8_t head[13] = {};
        head[0] = store::kDataFormat;
        double t = dtime::now();
        std::memcpy(head + 1, &t, sizeof t);
        if (!out.writeAt(0, head, sizeof head)) return Status::error("cannot write the template");
        pack::FileAppender app(out, sizeof head);
        store::PayloadResult r =
            store::saveallfile(app, page, pb_.settingsFolder / "htmlmodel.files", state_.keys);
        if (!r.status) return r.status;
    }
    // The block above closed the package file before it is sent. keepName keeps the server name
    // "htmlmodel.zip".
    Status st = ftpputdata(package, state_.paths.ftpPath + "iniset/htmlmodel.zip", true);
    if (st && hasTemplate) *hasTemplate = true;
    return st;
}

std::string Publisher::uploadSettings() {
    panel_.show(uploadtext::kUpdating);
    panelShown_ = true;
    ftpconnect2();
    bool hasTemplate = false;
    // The template's status and presence are not counted: the message depends only on the parts of
    // upsoftinidata.
    uploadTemplate(&hasTemplate);
    int parts = upsoftinidata(false);
    panel_.hide();
    panelShown_ = false;
    const char* text = parts == 4  ? uploadtext::kUpdateAll
                       : parts > 0 ? uploadtext::kUpdateSome
                                   : uploadtext::kUpdateNone;
    panel_.notice(text);
    return text;
}

Status Publisher::upmldata() {
    // The settings go first, with the catalog-folder flag, and their part count is not used. Only
    // the catalog's store decides the result.
    upsoftinidata(true);
    const fs::path file = pb_.working / catalog::catalogFileName(pb_.catalogNumber);
    Status st = updata(file, "", 2);
    if (!st) return st;
    fs::path scratch = file;
    scratch += "~A";
    // The local "~A" file is removed only after the catalog reached the server.
    fileutil::removeQuietly(scratch);
    pb_.book->notUploaded = false;
    // Readers must see a newer catalog than the one they hold.
    pb_.book->catalogTime += dtime::kSaveStep;
    return {};
}

PublishReport Publisher::upalldata() {
    PublishReport report;
    catalog::CatalogBook& book = *pb_.book;
    const fs::path catalogFile = pb_.working / catalog::catalogFileName(pb_.catalogNumber);

    // A book with no entries and an empty recycle bin loses its local catalog and its server
    // catalog. fs::remove fails on a non-empty folder, so the working folder goes only when empty.
    if (book.tree.empty() && book.recycleBin.empty()) {
        fileutil::removeQuietly(catalogFile);
        std::error_code ec;
        fs::remove(pb_.working, ec); // only when nothing else is left in it
        ftpconnect2();
        ftp_.remove(state_.paths.ftpPath + "mldata/" + catalog::catalogFileName(pb_.catalogNumber) +
                    ".zip");
        book.notUploaded = false;
        return report;
    }

    ftpconnect2();
    panel_.show(uploadtext::kSavingCatalog);
    panelShown_ = true;
    // The catalog is saved with prefix 0 before anything is sent. A failed save ends the run
    // before any upload.
    if (Status st = saveCatalog(0); !st) {
        report.status = st;
        panel_.hide();
        panelShown_ = false;
        return report;
    }

    // The used total is the data already on the server plus the catalog just saved, so free is
    // what remains for new entries.
    std::int64_t used = getupalldata(1) + static_cast<std::int64_t>(catalogBytes_);
    std::int64_t free = freeSpace(state_.spaceLimitMb, used);

    // A position left by a cut-off run must not hide entries edited below it since.
    long position = settingsfiles::uploadPosition(pb_.settingsFolder);
    if (position < 0) position = 0;
    // Taking the minimum matters: a saved position of 40 with entry 12 edited since gives a start
    // of 12.
    std::size_t start =
        std::min<std::size_t>(static_cast<std::size_t>(position), firstNotUploaded());

    const std::size_t count = book.tree.size();
    std::size_t i = start;
    std::size_t sent = 0;
    bool failed = false;
    for (; i < count && !panel_.cancelled(); ++i) {
        catalog::CatalogNode* node = book.tree.nodeAt(i);
        if (node->record().onServer() == 1) continue;
        // Every kCatalogSaveEvery sent entries the flags are saved, so a cut-off run does not send
        // those entries again.
        if (sent > 0 && sent % kCatalogSaveEvery == 0) {
            saveCatalog(static_cast<std::int32_t>(firstNotUploaded()));
            // The position is written with the catalog: each write is a synced file, and the
            // flags saved in the catalog decide what a later run sends anyway.
            settingsfiles::setUploadPosition(pb_.settingsFolder, static_cast<long>(i));
        }
        panel_.show(std::string(uploadtext::kUploadingEntry) + std::to_string(i));
        std::int64_t size = node->record().dataLength() > 0 ? node->record().dataLength() : 0;
        // The size is subtracted before the send, so refuseSpace stops at the first entry that no
        // longer fits.
        free -= size;
        if (refuseSpace(free, i, uploadtext::kSpaceEntries, report)) break;
        Status st = upsmldata(i);
        if (!st) {
            settingsfiles::setUploadPosition(pb_.settingsFolder, static_cast<long>(i));
            failed = true;
            report.status = st;
            break;
        }
        ++sent;
        book.notUploaded = true;
    }
    report.entriesSent = sent;
    report.freeSpace = state_.spaceLimitMb > 0 ? free : 0;
    report.lastUploadFailed = failed;

    // After the loop the catalog is saved with the current flags, and the position returns to 0.
    saveCatalog(static_cast<std::int32_t>(firstNotUploaded()));
    settingsfiles::setUploadPosition(pb_.settingsFolder, 0);

    // The catalog goes up only when something changed and no entry failed. Otherwise the user is
    // told it was not sent.
    if (book.notUploaded) {
        if (!failed) {
            panel_.show(uploadtext::kUploadingCatalog);
            Status st = upmldata();
            report.catalogSent = st.ok();
            // A catalog failure becomes the status only when no earlier error is there.
            if (!st && report.status.ok()) report.status = st;
        } else {
            panel_.notice(uploadtext::kCatalogNotSent);
        }
    }
    panel_.hide();
    panelShown_ = false;
    return report;
}

Status Publisher::uploadEntry(std::size_t index) {
    // This sends one entry only: there is no reconnect, no space check and no catalog save.
    // runCommand marks the book as not uploaded.
    Status st = upsmldata(index);
    panel_.hide();
    return st;
}

// Sends the entry at index and its descendants, which follow it in tree order. Unlike upalldata,
// it sends entries already on the server again. The catalog is saved with the new flags but not
// sent.
PublishReport Publisher::uploadBranch(std::size_t index) {
    PublishReport report;
    catalog::CatalogNode* node = pb_.book->tree.nodeAt(index);
    if (!node) {
        report.status = Status::error("no entry " + std::to_string(index));
        return report;
    }
    // The used total leaves out the catalog size, unlike upalldata's.
    std::int64_t used = getupalldata(1);
    panel_.show(uploadtext::kUploadingEntry);
    panelShown_ = true;
    ftpconnect2();
    std::int64_t free = freeSpace(state_.spaceLimitMb, used);
    // Index 5 with 3 descendants covers entries 5 through 8.
    const std::size_t last = index + node->descendantCount();
    for (std::size_t i = index; i <= last && !panel_.cancelled(); ++i) {
        panel_.show(std::string(uploadtext::kUploadingEntry) + std::to_string(i));
        const catalog::EntryRecord& r = pb_.book->tree.nodeAt(i)->record();
        free -= r.dataLength() > 0 ? r.dataLength() : 0;
        if (refuseSpace(free, i, uploadtext::kSpaceEntries, report)) break;
        Status st = upsmldata(i);
        if (!st) {
            report.status = st;
            report.lastUploadFailed = true;
            break;
        }
        ++report.entriesSent;
        pb_.book->notUploaded = true;
    }
    saveCatalog(static_cast<std::int32_t>(firstNotUploaded()));
    panel_.hide();
    panelShown_ = false;
    return report;
}

PublishReport Publisher::uphtmlsearchdata() {
    PublishReport report;
    catalog::CatalogBook& book = *pb_.book;
    if (book.tree.empty()) return report;
    ftpconnect2();
    panel_.show(uploadtext::kUploadingSearch);
    panelShown_ = true;
    // Search data starts at the saved position itself, without upalldata's minimum with
    // firstNotUploaded. Entries whose search data is flagged as on the server are skipped.
    long position = std::max(0L, settingsfiles::uploadPosition(pb_.settingsFolder));
    std::int64_t free = freeSpace(state_.spaceLimitMb, getupalldata(1));
    bool failed = false;
    for (std::size_t i = static_cast<std::size_t>(position);
         i < book.tree.size() && !panel_.cancelled(); ++i) {
        catalog::EntryRecord& r = book.tree.nodeAt(i)->record();
        if (r.searchOnServer() == 1) continue;
        panel_.show(std::string(uploadtext::kUploadingSearchEntry) + std::to_string(i));
        std::int64_t size = 0;
        if (auto f = store::dataFilePath(pb_.working, r)) {
            fs::path s = *f;
            s += "~s";
            size = std::max<std::int64_t>(0, fileSize(s));
        }
        free -= size;
        if (refuseSpace(free, i, uploadtext::kSpaceSearch, report)) break;
        Status st = upsearchmldata(i);
        // The position is written after every attempt, so it names the last entry tried.
        settingsfiles::setUploadPosition(pb_.settingsFolder, static_cast<long>(i));
        if (!st) {
            failed = true;
            report.status = st;
            break;
        }
        ++report.entriesSent;
        book.notUploaded = true;
    }
    // The prefix marks entries as uploaded at the next load: only those whose data was sent.
    saveCatalog(static_cast<std::int32_t>(firstNotUploaded()));
    settingsfiles::setUploadPosition(pb_.settingsFolder, 0);
    report.lastUploadFailed = failed;
    if (book.notUploaded) {
        if (!failed) {
            panel_.show(uploadtext::kUploadingCatalog);
            Status st = upmldata();
            // The catalog's status goes only into catalogSent; report.status keeps the result of
            // the search files.
            report.catalogSent = st.ok();
        } else {
            panel_.notice(uploadtext::kCatalogNotSent);
        }
    }
    panel_.hide();
    panelShown_ = false;
    return report;
}

} // namespace qk::online
