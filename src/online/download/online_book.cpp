/*
 * Runs a reader session on an online book. getbookwebcs loads the parameter page (or its packed
 * offline copy), the start settings and the setting packages; login or loginOffline then sets the
 * rights and unpack keys; downtree loads the numbered catalogs; and readEntry, getwebdatafile and
 * the search methods fetch entry data files. Local working or cache copies are used before any
 * paid server download. getbookwebcs must run first, because the book id, owner and web paths it
 * sets name every folder the later methods use. savelinedata stores what the offline path reads
 * back, and requests_ counts every server request.
 */
#include "online/download/online_book.h"

#include <cmath>
#include <fstream>

#include "catalog/catalog_file.h"
#include "online/book_keys.h"
#include "online/curl_transport.h"
#include "online/download/checked_download.h"
#include "online/login_setup.h"
#include "online/param_text.h"
#include "online/upload/folder_package.h"
#include "online/url_util.h"
#include "packing/pack.h"
#include "packing/raw_file.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/safe_path.h"
#include "store/attachments/attachment_file.h"
#include "store/data_file.h"
#include "store/entry_open.h"
#include "view/content_kind.h"
#include "view/page/html_escape.h"

namespace qk::online {
namespace fs = std::filesystem;

namespace {

// Compared with the absolute difference between now and a stored uptime stamp, so a stamp slightly
// in the future still counts as fresh.
constexpr double kRefreshWindow = 1.0 / 144.0; // 10 minutes
// Free space that the working folder must have before an offline (mode 20) download goes there
// instead of into the cache.
constexpr std::uintmax_t kAheadDiskMin = 52428800;
// Entries whose data length is above this get a status line before their download starts.
constexpr std::int64_t kLargeEntry = 102400;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Reads one named value from a parameter or reply text through its marker.
std::string getp(const std::string& text, const char* key) {
    return getparams(paramMarker(key), text);
}

// Lower-cases first, so ".MP3" and ".mp3" both count as streaming.
bool isStreamingExt(std::string_view ext) {
    std::string e = gbk::lower(ext);
    for (const char* s :
         {".rm", ".rmvb", ".mpg", ".mpeg", ".mp3", ".avi", ".wmv", ".mid", ".wav", ".wma", ".asf"})
        if (e == s) return true;
    return false;
}

using view::htmlEscape;

// Copies only an existing regular file, overwriting the target. Errors are swallowed, so callers
// that need the copy check for it afterwards.
void copyIfExists(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return;
    fileutil::ensureDir(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

// Packed one-line texts of the offline folder (the local packing: read before any key is known).
Status writePackedText(const fs::path& file, std::string_view text) {
    // The plain text goes to file + "~1" and is packed from there into the final name. The old
    // packed file is removed before packing, so a failed pack leaves no file under that name.
    fs::path tmp = file;
    tmp += "~1";
    if (Status st = fileutil::writeFileAtomic(tmp, text); !st) return st;
    fileutil::removeQuietly(file);
    std::string err;
    std::int64_t n = pack::Compressionfile1(tmp, file, &err);
    fileutil::removeQuietly(tmp);
    // A zero-length result counts as a failure only when there was text to pack.
    if (n <= 0 && !text.empty()) return Status::error("cannot pack " + file.string() + ": " + err);
    return {};
}

// Unpacks the whole file into memory. It returns false for a missing or empty file and for an
// unpack error, leaving text cleared in the last case.
bool readPackedText(const fs::path& file, std::string& text) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    text.clear();
    std::string err;
    auto size = fs::file_size(file, ec);
    if (ec || size == 0) return false;
    std::int64_t n =
        pack::DeCompressionfile1(file, pack::kNoFile, pack::kModeMemory, size, 0, &text, &err);
    return n >= 0;
}

} // namespace

// Strips trailing '/' or '\' and returns the last path segment, e.g. "x/y//" gives "y". Without
// any separator the whole text is returned.
std::string getmlpathweb(std::string_view path) {
    std::string p(path);
    while (!p.empty() && (p.back() == '/' || p.back() == '\\'))
        p.pop_back();
    std::size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

// Appends the decimal sum of the address bytes to its last segment. For example, "ab" has no
// separator and a byte sum of 97 + 98, giving "ab195".
std::string getbookwebid(std::string_view address) {
    unsigned long long sum = 0;
    for (unsigned char c : address)
        sum += c;
    return getmlpathweb(address) + std::to_string(sum);
}

// Accepts only the 38-character form {8-4-4-4-12}: braces at both ends, dashes at offsets 9, 14,
// 19 and 24, and hex digits everywhere else. Entry ids name files, so anything else is refused.
bool isBracedGuid(std::string_view id) {
    if (id.size() != 38 || id.front() != '{' || id.back() != '}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? id[i] != '-' : !isHex(id[i])) return false;
    }
    return true;
}

// Compares as text against kOpenVersion. An empty value means the page asks for no minimum
// version.
bool versionTooNew(std::string_view openVersion) {
    return !openVersion.empty() && openVersion > std::string_view(kOpenVersion);
}

OnlineBook::OnlineBook(HttpClient& http, ReaderUi& ui, ReaderOptions options)
    : http_(http), ui_(ui), opt_(std::move(options)) {
    // The catalog is always loaded in reader mode. ctx_ keeps its own copy of the offline flag, so
    // every later change to opt_.offlineAllowed has to be copied there too.
    book_.readerMode = true;
    ctx_.offlineReading = opt_.offlineAllowed;
}

// The download cache ("`1" suffix) is kept apart from the extracted content folder, which
// removeTempContent deletes.
fs::path OnlineBook::cacheFolder() const {
    return opt_.folders.tempData / safepath::fromGbk(state_.bookId + "`1");
}
fs::path OnlineBook::contentFolder() const {
    return opt_.folders.tempData / safepath::fromGbk(state_.bookId);
}
fs::path OnlineBook::settingsTemp() const {
    return opt_.folders.tempWork / safepath::fromGbk(state_.bookId);
}
fs::path OnlineBook::bookIni() const {
    return opt_.folders.settings / safepath::fromGbk(state_.bookId) / "inifile.ini";
}

// Every plain download goes through here so requests_ stays accurate. The tolerance is always 0.
DownloadResult OnlineBook::download(std::string_view remote, const fs::path& local, int mode) {
    ++requests_;
    return fileftpdown(http_, ctx_, remote, local, 0, mode);
}

Status OnlineBook::getbookwebcs(std::string_view address) {
    // Step 1: the online book address.
    std::string a(address);
    if (a.empty()) return Status::error("no book address");
    if (a.back() != '/') a.push_back('/');
    if (gbk::lower(a.substr(0, 4)) != "http") a = "http://" + a;
    address_ = a;
    std::string folderName = getbookwebid(a);
    std::string why;
    // The folder name becomes one segment under home/qkdata, so it must be plain and hold no
    // separator.
    if (!safepath::isPlainRelative(folderName, &why) ||
        folderName.find_first_of("/\\") != std::string::npos)
        return Status::error("the book address gives no folder name: " + why);
    offline_ = opt_.folders.home / "qkdata" / safepath::fromGbk(folderName);

    // Step 4: the parameter page, or its offline copy.
    ui_.status("正在加载初始数据...1");
    HttpReply page;
    ++requests_;
    Status st = http_.get(url::join(a, "userlogin/qkwebpath.asp"), page);
    ui_.status("正在加载初始数据...2");
    if (st) {
        paramText_ = page.body;
    } else {
        std::string copy;
        // With no server reply, the packed copy saved by savelinedata is used. The offline flag
        // set below stops every later download in this session.
        if (!readPackedText(offline_ / "qkwebpath", copy) || copy.size() < 2)
            return Status::error(std::string(readtext::kNetError) + st.message());
        paramText_ = copy;
        ctx_.workingOffline = true;
    }
    // Step 6.
    if (versionTooNew(getp(paramText_, "OPENVERSION"))) return Status::error(readtext::kTooOld);

    // Steps 9-10: the book's values.
    if (paramText_.size() > 10) {
        std::string host = getp(paramText_, "webname");
        std::string path = getp(paramText_, "datapath");
        while (!host.empty() && host.back() == '/')
            host.pop_back();
        state_.paths = webpathcl(host, "", path);
        state_.keys = getdatajm(paramText_);
        book_.keys = state_.keys;
        downmlpath_ = getp(paramText_, "downmlpath");
        dataVersion_ = getp(paramText_, "version");
        long long sb = getparamInt("startbh", paramText_, 0);
        // startbh is kept only within [0, 1000000). For example, -5 or 2000000 gives start number
        // 0.
        startNumber_ = sb >= 0 && sb < 1000000 ? static_cast<int>(sb) : 0;
        caption_ = title_ = getp(paramText_, "bttxt");
        presetUser_ = getp(paramText_, "loginname");
        presetPassword_ = getp(paramText_, "loginpass");
    }
    ctx_.webHost = state_.paths.webHost;
    // Fallback chain: the owner is userid, then bookid, then the last segment of httpPath; the
    // book id falls back to the owner. Both name folders, so each must be a single plain segment.
    std::string bookId = getp(paramText_, "bookid");
    std::string owner = getp(paramText_, "userid");
    if (owner.empty()) owner = bookId;
    if (owner.empty()) owner = getmlpathweb(state_.paths.httpPath);
    if (bookId.empty()) bookId = owner;
    for (const std::string* name : {&bookId, &owner})
        if (!safepath::isPlainRelative(*name, &why) ||
            name->find_first_of("/\\") != std::string::npos)
            return Status::error("the parameter page names no usable book id: " + why);
    state_.bookId = bookId;
    state_.userId = owner;
    if (std::string name = getp(paramText_, "bookname"); !name.empty()) bookName_ = name;
    if (std::string v = getp(paramText_, "bookv"); !v.empty()) bookVersion_ = v;
    if (caption_.empty()) caption_ = bookName_;
    book_.startNumber = startNumber_;

    // Step 7: the start settings (a failure does not stop the start).
    fileutil::ensureDir(settingsTemp() / "upset");
    const fs::path start = settingsTemp() / "upset" / "bookstart1";
    // Downloaded in mode kAlways, so every online start refreshes it. Offline, the saved copy is
    // used only when no copy exists yet.
    if (!ctx_.workingOffline) {
        ui_.status("正在加载配置数据...1");
        download(url::join(state_.paths.bookFolderAddress(), "iniset/bookstart.zip"), start,
                 kAlways);
        ui_.status("正在加载配置数据...2");
    } else {
        std::error_code ec;
        if (!fs::exists(start, ec)) copyIfExists(offline_ / "linestart1", start);
    }
    // Step 8: the start settings carry the book's reader flags.
    if (opt_.fromBookSettings) {
        // The start record may override the reader flags in opt_, so the offline flag is copied
        // into ctx_ again afterwards.
        std::string record;
        if (fileutil::readFile(start, record)) {
            readerFlagsFromStart(record, opt_);
            ctx_.offlineReading = opt_.offlineAllowed;
        }
    }
    ui_.status("正在加载配置数据...5");
    // The contact text is read even when downinifile fails, and that failure is what this method
    // returns.
    Status s = downinifile();
    contact_ = readinifile(settingsTemp() / "upset" / "inipzs", "wsabout", "telqq", contact_);
    ui_.status("正在加载配置数据...6");
    return s;
}

Status OnlineBook::login(std::string_view user, std::string_view password) {
    std::string loginAddress = readerLoginAddress(address_, state_.userId);
    ++requests_;
    LoginResult r =
        logIn({LoginMode::reader, std::string(user), std::string(password), {loginAddress}}, http_);
    // A failed login with an ok status carries only a reply class, which becomes the error text.
    if (!r.ok()) return r.status.ok() ? Status::error(replyClassName(r.replyClass)) : r.status;
    // The setup works on a copy of state_, so state_ changes only through takeLogin once the setup
    // has succeeded. The FTP connection exists only because the setup call takes one.
    ServerState checked = state_;
    checked.userId = r.userId;
    auto unusedFtp = makeCurlFtpConnection();
    LoginSetupResult setup =
        setupAfterLogin(r, LoginMode::reader, address_, checked, *unusedFtp, http_);
    if (!setup.status) return setup.status;
    logoutAddress_ = r.logoutAddress;
    takeLogin(r);
    return {};
}

void OnlineBook::takeLogin(const LoginResult& login) {
    rights_ = login.rights;
    loginReply_ = login.reply;
    sid_ = getp(login.reply, "qksid");
    // An empty user id in the reply keeps the one from the parameter page.
    if (!login.userId.empty()) state_.userId = login.userId;
    takeReplyKeys(login.reply);
}

void OnlineBook::takeReplyKeys(const std::string& reply) {
    // The unpack key reaches readers only in the login reply.
    if (getparams(paramMarker("readdajm"), reply).empty()) return;
    state_.keys = getdatajm(reply);
    book_.keys = state_.keys;
}

void OnlineBook::logout() {
    // The address is cleared after sending, so a second call sends nothing.
    if (logoutAddress_.empty()) return;
    sendLogout(http_, logoutAddress_);
    logoutAddress_.clear();
}

Status OnlineBook::loginOffline() {
    std::string reply;
    // Reads the login reply stored as "lineid" by savelinedata; a reply of 9 characters or fewer
    // counts as missing. No session id is set here.
    if (!readPackedText(offline_ / "lineid", reply) || reply.size() <= 9)
        return Status::error(readtext::kNoOfflineData);
    rights_ = rightsFromReply(reply, LoginMode::reader);
    loginReply_ = reply;
    takeReplyKeys(reply);
    return {};
}

bool OnlineBook::stampFresh(const char* section) const {
    double stamp = 0;
    // A missing or unparsable uptime counts as stale, so the caller refreshes.
    if (!dtime::parseStandard(readinifile(bookIni(), section, "uptime"), stamp)) return false;
    return std::fabs(dtime::now() - stamp) <= kRefreshWindow;
}

void OnlineBook::writeStamp(const char* section) const {
    writeinifile(bookIni(), section, "uptime", dtime::formatStandard(dtime::now()));
}

Status OnlineBook::downinifile() {
    const fs::path cache = cacheFolder();
    fileutil::ensureDir(cache);
    const std::string folder = state_.paths.bookFolderAddress();
    std::error_code ec;
    // The setting package is fetched at most once per refresh window. The stamp is written
    // whatever the download outcome, so a failed fetch is not retried until the window has passed.
    if (!stampFresh("softpzfile")) {
        ui_.status("正在加载设置数据...1");
        if (!ctx_.workingOffline)
            download(url::join(folder, "iniset/inibook.zip"), cache / "booksoftinis", kAlways);
        ui_.status("正在加载设置数据...2");
        if (opt_.offlineAllowed && !fs::exists(cache / "booksoftinis", ec))
            copyIfExists(offline_ / "lineini", cache / "booksoftinis");
        writeStamp("softpzfile");
        ui_.status("正在加载设置数据...3");
    }
    ui_.status("正在加载界面数据...1");
    const fs::path pkg = cache / "dbtmpfile";
    // setfile is checked on every call with the trailer comparison, so an unchanged server copy
    // costs no transfer.
    if (!ctx_.workingOffline)
        download(url::join(folder, "iniset/setfile.zip"), pkg, kCompareTrailer);
    ui_.status("正在加载界面数据...2");
    if (opt_.offlineAllowed && !fs::exists(pkg, ec)) copyIfExists(offline_ / "webpiccs", pkg);
    if (fs::is_regular_file(pkg, ec)) {
        ui_.status("正在加载界面数据...3");
        auto size = fs::file_size(pkg, ec);
        // The package is unpacked only when it holds at least 4 bytes plus the trailer. The length
        // passed leaves out both the trailer and 4 further bytes.
        if (!ec && size >= 4 + kTrailerSize) {
            // Unpacked before the login: with the keys of the public parameter page.
            Status st = getallfile(settingsTemp(), pkg, nullptr, size - kTrailerSize - 4, 0, 4,
                                   getdatajm(paramText_));
            if (!st) return st;
        }
        ui_.status("正在加载界面数据...4");
    }
    return {};
}

Status OnlineBook::downwebmb(bool force) {
    const fs::path pkg = cacheFolder() / "htmlmodel";
    std::error_code ec;
    // force skips the freshness check. As in downinifile, the stamp is written even after a failed
    // download.
    if (force || !stampFresh("softwebmb")) {
        ui_.status("正在加载模板数据...1");
        if (!ctx_.workingOffline)
            download(url::join(state_.paths.bookFolderAddress(), "iniset/htmlmodel.zip"), pkg,
                     kCompareStamp);
        writeStamp("softwebmb");
        ui_.status("正在加载模板数据...3");
    }
    if (opt_.offlineAllowed && !fs::exists(pkg, ec)) copyIfExists(offline_ / "htmlmodel", pkg);
    // Cleared first, so a missing package yields an empty template page instead of a stale one.
    // Unlike setfile, this package is unpacked with the current keys, which a login may have
    // replaced.
    templatePage_.clear();
    if (!fs::is_regular_file(pkg, ec)) return {};
    fileutil::ensureDir(contentFolder());
    return getallfile(contentFolder(), pkg, &templatePage_, 0, 0, 17, state_.keys);
}

std::string OnlineBook::catalogRemote(int number, std::string_view kind) const {
    // Number 0 uses the kind as the suffix. For example, kind "bak" gives "mltreefilebak", while
    // number 3 gives "mltreefile3" and ignores the kind.
    std::string name = "mltreefile" + (number != 0 ? std::to_string(number) : std::string(kind));
    bool oldLayout;
    // "mldata" in downmlpath always selects the mldata folder. Otherwise numbered catalogs use the
    // old data path, and number 0 uses it for versions up to "2.0.5" except "1.6.1". The versions
    // compare as text, so "2.0.4" uses the old path and "2.1.0" the mldata folder.
    if (downmlpath_ == "mldata")
        oldLayout = false;
    else if (number != 0)
        oldLayout = true;
    else
        oldLayout = dataVersion_ != "1.6.1" && dataVersion_ <= "2.0.5";
    return (oldLayout ? state_.paths.httpDataPath : state_.paths.httpPath + "mldata/") + name;
}

Status OnlineBook::prepareWorking() {
    // working_ is created once and reused by every later call.
    if (!working_.empty()) return {};
    FolderSet f = opt_.folders;
    BookFoldersResult r = createdatapath(f, state_.bookId, "", BookPurpose::ServerReader, true);
    if (!r.status) return r.status;
    working_ = r.folders.working;
    return {};
}

int OnlineBook::loadmltree(int number, std::string_view kind) {
    // Returns the catalog load code: 0 when no file is available, 1 when the catalog loaded, and
    // -1 for a catalog that could not be unpacked.
    if (Status st = prepareWorking(); !st) return 0;
    const std::string cacheName = "mltreefile" + (number != 0 ? std::to_string(number) : "");
    const fs::path cache = cacheFolder() / safepath::fromGbk(state_.bookId) / cacheName;
    const fs::path workCopy = working_ / cacheName;
    fileutil::ensureDir(cache.parent_path());
    ui_.status("正在下载目录数据，请稍候..." + std::to_string(number));
    std::error_code ec;
    // The working copy seeds the cache, so the stamp comparison can report the local copy as
    // current instead of transferring it again.
    if (fs::is_regular_file(workCopy, ec))
        fs::copy_file(workCopy, cache, fs::copy_options::overwrite_existing, ec);
    DownloadResult d = download(catalogRemote(number, kind), cache, kCompareStamp);
    // An unreachable server still returns the local copy when one exists. Only a missing file ends
    // the catalog chain here.
    if (d.file.empty() || !fs::is_regular_file(d.file, ec)) return 0;
    ui_.status("正在加载目录数据，请稍候...");
    catalog::LoadResult r = catalog::iniloadtree(book_, d.file, book_.tree, number);
    if (!r.message.empty()) ui_.notice(r.message);
    // A catalog that cannot be unpacked is renamed in both places, so the next load downloads it
    // afresh instead of reusing it.
    if (r.code == -1) {
        ui_.notice(readtext::kCatalogUnpackError);
        catalog::renameBadCatalog(d.file);
        if (fs::exists(workCopy, ec)) catalog::renameBadCatalog(workCopy);
    }
    // Only catalogs that loaded are recorded. downlinedata copies these into the working folder.
    if (r.code == 1) book_.loadedFiles.push_back(d.file);
    return r.code;
}

Status OnlineBook::downtree(std::string_view kind) {
    if (state_.paths.empty()) return Status::error("no web host in force");
    book_.tree.clear();
    book_.loadedFiles.clear();
    int loaded = 0;
    // Loads consecutive numbered catalogs, at most 100 of them, until the first one that does not
    // load. With start number 0, the first file is "mltreefile" plus the kind, followed by
    // "mltreefile1", "mltreefile2" and so on.
    for (int c = startNumber_; c < startNumber_ + 100; ++c) {
        int code = loadmltree(c, c == startNumber_ ? kind : std::string_view());
        if (code != 1) break;
        ++loaded;
    }
    if (loaded == 0 && book_.tree.empty()) return Status::error(readtext::kCatalogError);
    if (opt_.hideUnreadable) {
        // Only leaves are hidden, walking from the last index downwards so the entries still to
        // visit lie before any removed one.
        for (std::size_t i = book_.tree.size(); i-- > 0;) {
            catalog::CatalogNode* n = book_.tree.nodeAt(i);
            if (!n || n->hasChildren()) continue;
            const auto& r = n->record();
            if (canreaddata(rights_, LoginMode::reader, r.readLevel(), r.entryLevel()) !=
                ReadCheck::allowed)
                book_.tree.remove(n);
        }
    }
    return {};
}

bool OnlineBook::isnewdata(const catalog::EntryRecord& record, const fs::path& file) const {
    // Returns true when a new copy is needed. Real-time update always asks for one, and so does a
    // missing file; an unreadable prefix keeps the local copy.
    if (opt_.realtimeUpdate) return true;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return true;
    pack::RawFile f(file, pack::RawFile::Open::read);
    store::DataFilePrefix prefix;
    if (!f.isOpen() || !store::readDataFilePrefix(f, prefix)) return false;
    if (record.saveTime() > 0) return record.saveTime() > prefix.saveTime;
    // An equal modification time means the local copy is current. Format 2 then compares the save
    // counters.
    if (record.modified() == prefix.header.saved()) return false;
    if (prefix.format == 2) {
        int diff = record.saveCounter() - prefix.header.saveCounter();
        // A header counter of 255 counts any difference as newer. For example, record 3 against
        // header 255 gives diff -252, whose absolute value 252 is above 0.
        if (prefix.header.saveCounter() == 255) diff = std::abs(diff);
        return diff > 0;
    }
    return true;
}

Status OnlineBook::extract(const catalog::EntryRecord& rec, const fs::path& dataFile,
                           fs::path& content) {
    const fs::path target =
        contentFolder() /
        safepath::fromGbk(rec.entryId() + view::displayExtension(rec.contentKind()));
    std::error_code ec;
    // A content file at least as new as its data file is reused without unpacking again.
    if (fs::is_regular_file(target, ec) &&
        fs::last_write_time(target, ec) >= fs::last_write_time(dataFile, ec)) {
        content = target;
        return {};
    }
    fileutil::ensureDir(contentFolder());
    store::CurrentEntry current;
    store::GetComResult r =
        store::getcomfile(target, dataFile, store::GetPurpose::extract, current, state_.keys);
    if (!r.status) return r.status;
    if (r.foreignDeleted) return Status::error("the data file belongs to another entry");
    content = r.result;
    return {};
}

EntryRead OnlineBook::readEntry(std::size_t index, int mode) {
    EntryRead out;
    catalog::CatalogNode* node = book_.tree.nodeAt(index);
    if (!node) {
        out.status = Status::error("no entry " + std::to_string(index));
        return out;
    }
    const auto& r = node->record();
    out.check = canreaddata(rights_, LoginMode::reader, r.readLevel(), r.entryLevel());
    // Only these two refusals stop the read here; every other check result goes on to
    // getwebdatafile.
    if (out.check == ReadCheck::belowReadLevel) {
        out.status = Status::error("reading level too low for this entry");
        return out;
    }
    if (out.check == ReadCheck::levelNotListed) {
        out.status = Status::error("the entry's level is not among the reader's levels");
        return out;
    }
    return getwebdatafile(index, mode);
}

EntryRead OnlineBook::getwebdatafile(std::size_t index, int mode) {
    EntryRead out;
    catalog::CatalogNode* node = book_.tree.nodeAt(index);
    if (!node) {
        out.status = Status::error("no entry " + std::to_string(index));
        return out;
    }
    const catalog::EntryRecord& rec = node->record();
    const std::string id = rec.entryId();
    if (!isBracedGuid(id)) {
        out.status = Status::error("refused entry id from the server catalog");
        return out;
    }
    if (Status st = prepareWorking(); !st) {
        out.status = st;
        return out;
    }
    const std::string rel = rec.dataFileName('/');
    const fs::path workFile = working_ / safepath::fromGbk(rel);
    const fs::path cacheFile = cacheFolder() / safepath::fromGbk(rel);
    std::error_code ec;

    auto answer = [&](const fs::path& dataFile) {
        out.dataFile = dataFile;
        // Mode 20 is the offline download: the data file itself is returned as the content, and
        // nothing is extracted.
        if (mode == 20) {
            out.content = dataFile;
            return out;
        }
        if (Status st = extract(rec, dataFile, out.content); !st) out.status = st;
        return out;
    };

    // Local copies that are current cost no request at all.
    if (fs::is_regular_file(workFile, ec) && !isnewdata(rec, workFile)) return answer(workFile);
    // A current cache copy in mode 20 is moved into the working folder. If that copy fails, the
    // cache copy is returned instead.
    if (fs::is_regular_file(cacheFile, ec) && !isnewdata(rec, cacheFile)) {
        if (mode == 20) {
            fileutil::ensureDir(workFile.parent_path());
            fs::copy_file(cacheFile, workFile, fs::copy_options::overwrite_existing, ec);
            return answer(ec ? cacheFile : workFile);
        }
        return answer(cacheFile);
    }

    // Streaming media are played from the server, never downloaded.
    auto ext = view::getfileext(rec.contentKind());
    // The page embeds the server address of the media file. An absolute data path is joined
    // directly instead of being placed after the web host.
    if (mode != 20 && ext && isStreamingExt(*ext)) {
        std::string address = "http://" + state_.paths.webHost + "/" +
                              url::encodePath(state_.paths.httpDataPath) +
                              url::encodePathSegment(id + *ext);
        if (state_.paths.httpDataPath.rfind("http", 0) == 0)
            address = url::join(state_.paths.httpDataPath, id + *ext);
        fs::path page = contentFolder() / safepath::fromGbk(id + ".htm");
        fileutil::ensureDir(contentFolder());
        std::string html = "<html><head><meta charset=\"GBK\"></head><body>\r\n"
                           "<embed src=\"" +
                           htmlEscape(address) +
                           "\" autostart=\"true\" width=\"100%\" height=\"100%\">\r\n"
                           "</body></html>\r\n";
        if (Status st = fileutil::writeFileAtomic(page, html); !st) out.status = st;
        out.content = page;
        return out;
    }

    if (ctx_.workingOffline) {
        out.status = Status::error(readtext::kNoOfflineData);
        return out;
    }

    // Download, paying the entry's points for a new copy.
    const bool toWorking = mode == 20 && fs::space(working_, ec).available > kAheadDiskMin && !ec;
    const fs::path target = toWorking ? workFile : cacheFile;
    const long long cost = rec.points();
    if (cost > 0) {
        // Interactive reads show the missing-points notice with the contact text, while mode 20
        // returns only the error, without any dialog.
        if (rights_.points < cost) {
            if (mode != 20) {
                std::string text = std::string(readtext::kNoPoints) + "\n" + readtext::kContact +
                                   gbk::toUtf8(contact_);
                ui_.notice(text);
                out.status = Status::error(text);
            } else {
                out.status = Status::error(readtext::kNoPoints);
            }
            return out;
        }
        bool cached = fs::is_regular_file(cacheFile, ec) || fs::is_regular_file(workFile, ec);
        // The reader is asked only when no local copy exists at all, the entry is not the first
        // (index 0), and the read is interactive.
        if (!cached && opt_.askBeforeCharging && index != 0 && mode != 20) {
            std::string q = "目录:" + gbk::toUtf8(node->name()) + " 要" + std::to_string(cost) +
                            "个积分" + "\n" + "剩余积分：" + std::to_string(rights_.points) + "\n" +
                            "是否要阅读该目录？";
            if (!ui_.askPoints(q)) {
                out.declined = true;
                return out;
            }
        }
    }
    if (rec.dataLength() > kLargeEntry) ui_.status("正在处理数据，请稍候...");
    fileutil::ensureDir(target.parent_path());
    // The server checks the rights and takes the points before it sends the data.
    requests_ += 2;
    CheckedDownload c = checkedDownload(http_, ctx_, address_, sid_, rel, target);
    const DownloadResult& d = c.download;
    out.downloaded = true;
    out.outcome = d.outcome;
    if (c.points >= 0) {
        // The charge is the drop in points, counted only for a new copy. For example, 50 points
        // before and a reported 45 after gives a charge of 5. A negative reported value leaves the
        // points unchanged.
        if (d.outcome == kNewCopy) out.charged = std::max(0LL, rights_.points - c.points);
        rights_.points = c.points;
        if (cost > 0)
            ui_.status(std::string(readtext::kPointsLeft) + std::to_string(rights_.points));
    }
    if (c.refused) {
        if (mode != 20) ui_.notice(d.error);
        out.status = Status::error(d.error);
        return out;
    }
    // A missing file without an error text is reported as missing offline data.
    if (d.file.empty() || !fs::is_regular_file(d.file, ec)) {
        out.status =
            Status::error(d.error.empty() ? std::string(readtext::kNoOfflineData) : d.error);
        return out;
    }
    return answer(d.file);
}

EntryRead OnlineBook::attachmentFile(std::size_t index) {
    EntryRead out;
    catalog::CatalogNode* node = book_.tree.nodeAt(index);
    if (!node || !isBracedGuid(node->record().entryId())) {
        out.status = Status::error("no entry " + std::to_string(index));
        return out;
    }
    const catalog::EntryRecord& rec = node->record();
    out.check = canreaddata(rights_, LoginMode::reader, rec.readLevel(), rec.entryLevel());
    if (out.check != ReadCheck::allowed) {
        out.status = Status::error(refusalText("norights"));
        return out;
    }
    if (ctx_.workingOffline) {
        out.status = Status::error(readtext::kNoOfflineData);
        return out;
    }
    // The attachment file sits next to the entry's data file under the attachment suffix. No local
    // copy is checked first: each call downloads it again.
    const std::string rel = rec.dataFileName('/') + store::kAttachmentFileSuffix;
    const fs::path target = cacheFolder() / safepath::fromGbk(rel);
    fileutil::ensureDir(target.parent_path());
    requests_ += 2;
    CheckedDownload c = checkedDownload(http_, ctx_, address_, sid_, rel, target);
    out.downloaded = true;
    out.outcome = c.download.outcome;
    if (c.points >= 0) rights_.points = c.points;
    std::error_code ec;
    if (c.refused || c.download.file.empty() || !fs::is_regular_file(c.download.file, ec)) {
        out.status = Status::error(c.download.error.empty() ? std::string(readtext::kNetError)
                                                            : c.download.error);
        return out;
    }
    out.dataFile = c.download.file;
    return out;
}

bool OnlineBook::maySearch(std::size_t index) const {
    const catalog::CatalogNode* node = book_.tree.nodeAt(index);
    if (!node) return false;
    const auto& r = node->record();
    return canreaddata(rights_, LoginMode::reader, r.readLevel(), r.entryLevel()) ==
           ReadCheck::allowed;
}

std::optional<fs::path> OnlineBook::searchDataFile(std::size_t index) {
    const catalog::CatalogNode* node = book_.tree.nodeAt(index);
    if (!node || !maySearch(index)) return std::nullopt;
    const catalog::EntryRecord& rec = node->record();
    // A search never costs points: a paid entry is searched through its search text only.
    if (rec.points() > 0 || !isBracedGuid(rec.entryId())) return std::nullopt;
    if (!prepareWorking()) return std::nullopt;
    const std::string rel = rec.dataFileName('/');
    std::error_code ec;
    // The working copy is tried before the cache copy, and either one is used only while isnewdata
    // finds it current.
    for (const fs::path& local :
         {working_ / safepath::fromGbk(rel), cacheFolder() / safepath::fromGbk(rel)})
        if (fs::is_regular_file(local, ec) && !isnewdata(rec, local)) return local;
    if (ctx_.workingOffline) return std::nullopt;
    const fs::path target = cacheFolder() / safepath::fromGbk(rel);
    fileutil::ensureDir(target.parent_path());
    requests_ += 2;
    CheckedDownload c = checkedDownload(http_, ctx_, address_, sid_, rel, target);
    if (c.refused || c.download.file.empty() || !fs::is_regular_file(c.download.file, ec))
        return std::nullopt;
    return c.download.file;
}

std::optional<fs::path> OnlineBook::searchTextFile(std::size_t index) {
    const catalog::CatalogNode* node = book_.tree.nodeAt(index);
    if (!node || !maySearch(index)) return std::nullopt;
    const catalog::EntryRecord& rec = node->record();
    if (!isBracedGuid(rec.entryId())) return std::nullopt;
    if (!prepareWorking()) return std::nullopt;
    const std::string rel = rec.dataFileName('/') + "~s";
    const fs::path local = cacheFolder() / safepath::fromGbk(rel);
    // The copy is current while its time stamp (offset 1) is the record's search text time.
    std::string head;
    {
        pack::RawFile f(local, pack::RawFile::Open::read);
        // The first 9 bytes hold the time stamp at offset 1. A shorter or unreadable file counts
        // as stale.
        if (f.isOpen() && f.size() >= 9) {
            head.resize(9);
            if (!f.readAt(0, head.data(), 9)) head.clear();
        }
    }
    if (head.size() == 9 && RecordReader(std::string_view(head)).f64(1) == rec.searchTime())
        return local;
    if (ctx_.workingOffline) return std::nullopt;
    // The stale copy is removed before the download, so the transfer has no old local copy to
    // compare with.
    fileutil::removeQuietly(local);
    fileutil::ensureDir(local.parent_path());
    requests_ += 2;
    CheckedDownload c = checkedDownload(http_, ctx_, address_, sid_, rel, local);
    std::error_code ec;
    if (c.refused || c.download.file.empty() || !fs::is_regular_file(c.download.file, ec))
        return std::nullopt;
    return c.download.file;
}

std::size_t OnlineBook::downlinedata(std::size_t first, std::size_t last) {
    // The catalogs loaded so far are copied into the working folder, so offline reading finds them
    // next to the downloaded data.
    if (prepareWorking()) {
        std::error_code ec;
        for (const fs::path& f : book_.loadedFiles)
            fs::copy_file(f, working_ / f.filename(), fs::copy_options::overwrite_existing, ec);
    }
    std::size_t done = 0;
    // The range is inclusive and is clamped to the catalog size. Entries the reader may not read
    // are skipped.
    for (std::size_t i = first; i <= last && i < book_.tree.size(); ++i) {
        const auto& r = book_.tree.nodeAt(i)->record();
        if (canreaddata(rights_, LoginMode::reader, r.readLevel(), r.entryLevel()) !=
            ReadCheck::allowed)
            continue;
        ui_.status("正在下载更新离线数据...总目录数" + std::to_string(last - first + 1) + "--" +
                   std::to_string(i - first));
        // Each entry uses mode 20: a silent download into the working folder. The return value
        // counts only the downloads that succeeded.
        if (getwebdatafile(i, 20).status) ++done;
    }
    return done;
}

Status OnlineBook::savelinedata() {
    // Nothing is saved when offline reading is not allowed, or while already working from the
    // offline copy.
    if (!opt_.offlineAllowed || ctx_.workingOffline) return {};
    if (!fileutil::ensureDir(offline_)) return Status::error("cannot create " + offline_.string());
    // Each saved file has the name that getbookwebcs, loginOffline, downinifile or downwebmb reads
    // back: the parameter page, the login reply, linestart1, lineini, htmlmodel and webpiccs.
    if (Status st = writePackedText(offline_ / "qkwebpath", paramText_); !st) return st;
    if (Status st = writePackedText(offline_ / "lineid", loginReply_); !st) return st;
    copyIfExists(settingsTemp() / "upset" / "bookstart1", offline_ / "linestart1");
    copyIfExists(cacheFolder() / "booksoftinis", offline_ / "lineini");
    copyIfExists(cacheFolder() / "htmlmodel", offline_ / "htmlmodel");
    copyIfExists(cacheFolder() / "dbtmpfile", offline_ / "webpiccs");
    return {};
}

Status OnlineBook::forceCatalogDownload() {
    if (Status st = prepareWorking(); !st) return st;
    const std::string name = "mltreefile" + (startNumber_ ? std::to_string(startNumber_) : "");
    std::error_code ec;
    // The working catalog is moved aside to "~5" and its cache copy deleted. With no local copy
    // left to compare, the stamp-compare download has to transfer the server catalog.
    fs::path moved = working_ / (name + "~5");
    if (fs::exists(working_ / name, ec)) fs::rename(working_ / name, moved, ec);
    fileutil::removeQuietly(cacheFolder() / safepath::fromGbk(state_.bookId) / name);
    return downtree();
}

Status OnlineBook::downloadBackupCatalog() {
    if (Status st = prepareWorking(); !st) return st;
    std::error_code ec;
    // Only the unnumbered catalog is moved aside. The kind "bak" changes the remote name only when
    // the start number is 0.
    if (fs::exists(working_ / "mltreefile", ec))
        fs::rename(working_ / "mltreefile", working_ / "mltreefile~6", ec);
    fileutil::removeQuietly(cacheFolder() / safepath::fromGbk(state_.bookId) / "mltreefile");
    return downtree("bak");
}

void OnlineBook::removeTempContent() {
    std::error_code ec;
    // Nothing is removed without a book id.
    if (state_.bookId.empty()) return;
    // The download cache stays: its copies are paid for, and the server charges a copy once.
    fs::remove_all(contentFolder(), ec);
    fs::remove_all(settingsTemp(), ec);
}

} // namespace qk::online
