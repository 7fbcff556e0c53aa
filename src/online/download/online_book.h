#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_book.h"
#include "online/download/fileftpdown.h"
#include "online/download/reader_options.h"
#include "online/login.h"
#include "online/rights.h"
#include "online/server_state.h"
#include "online/transport.h"
#include "shell/folders.h"
#include "shell/status.h"

// Reading a published book: opening it from its online book address, the reader login, the
// settings and the page template, the catalog, and each entry's data on demand under the
// reading check and the points. Everything fetched goes through `fileftpdown` and stays in the
// reader-mode ("o") scratch folders.
namespace qk::online {

namespace readtext {
inline constexpr const char* kNetError = "网络连接有错误，请稍候再试下!\r";
inline constexpr const char* kTooOld = "版本太低，无法打开数据，请进行更新或与制作者联系后再使用!";
inline constexpr const char* kCatalogError = "下载目录树出错!";
inline constexpr const char* kCatalogUnpackError = "目录树数据解包出错!";
inline constexpr const char* kNoPoints = "积分不够，不能阅读该目录，请与作者联系！";
inline constexpr const char* kContact = "联系:";
inline constexpr const char* kNoOfflineData = "没有离线数据，连接网络下载数据后，可进行阅读!";
inline constexpr const char* kPointsLeft = " 可用积分:";
inline constexpr const char* kOfflineCaption = "离线阅读";
} // namespace readtext

// The program's version as the books' "OPENVERSION" is compared with it (as text).
inline constexpr const char* kOpenVersion = "2.4.3";

// What the reader side asks its user or shows (UTF-8). The defaults answer Yes and show nothing.
class ReaderUi {
public:
    virtual ~ReaderUi() = default;
    virtual void status(std::string_view text) { (void)text; }
    virtual void notice(std::string_view text) { (void)text; }
    // "目录:" + name + " 要" + cost + "个积分" + "\n" + "剩余积分：" + points + "\n" +
    // "是否要阅读该目录？"
    virtual bool askPoints(std::string_view question) {
        (void)question;
        return true;
    }
};

// The result of reading one entry.
struct EntryRead {
    Status status; // refusal or failure text (UTF-8); content empty then
    ReadCheck check = ReadCheck::allowed;
    std::filesystem::path content; // the extracted main file (mode 10) or data file (mode 20)
    std::filesystem::path dataFile;
    int outcome = kUnreachable; // of the download, when one was made
    bool downloaded = false;    // a request for the data file was made
    bool declined = false;      // the reader said No to the points question
    long long charged = 0;      // points taken for this read
};

// `getmlpathweb`: the last segment of an address or path ("" when none).
std::string getmlpathweb(std::string_view path);
// `getbookwebid`: the offline folder's name, last segment + the decimal byte sum of the address.
std::string getbookwebid(std::string_view address);
// An entry id from a server catalog must be a braced GUID before it names a file.
bool isBracedGuid(std::string_view id);
// "OPENVERSION" above the program's version (as text) refuses the book; empty opens it.
bool versionTooNew(std::string_view openVersion);

class OnlineBook {
public:
    OnlineBook(HttpClient& http, ReaderUi& ui, ReaderOptions options);

    // `getbookwebcs` (less the window registry, which the UI checks): the parameter page
    // (online, or its offline copy: working offline), the version check, the book's values, the
    // start settings and `downinifile`.
    Status getbookwebcs(std::string_view address);
    // Reader login with the book's login script; the rights come into force.
    Status login(std::string_view user, std::string_view password);
    // Takes a reader login made elsewhere (the login window): its rights come into force.
    void takeLogin(const LoginResult& login);
    // Requests the logout address of the login once (the program's end).
    void logout();
    // While working offline: the rights of the stored login reply.
    Status loginOffline();
    // Settings at the reader start and the page template (each refreshed at most every
    // 10 minutes).
    Status downinifile();
    Status downwebmb(bool force = false);
    // The catalog: every catalog file from the start number; "bak" loads the server backup.
    Status downtree(std::string_view kind = {});
    int loadmltree(int number, std::string_view kind);
    // The reading check, then `getwebdatafile` (mode 10 for display, 20 for ahead of time).
    EntryRead readEntry(std::size_t index, int mode = 10);
    EntryRead getwebdatafile(std::size_t index, int mode);
    // For the full-text search, which never asks, pays or tells: the reading check alone, and
    // an entry's file as the search may read it. The data file only of an entry without
    // points; the search text file ("~s") of any entry (the server refuses it, without
    // charging, where the reader has not paid for the entry). Nothing when not to be had.
    bool maySearch(std::size_t index) const;
    std::optional<std::filesystem::path> searchDataFile(std::size_t index);
    std::optional<std::filesystem::path> searchTextFile(std::size_t index);
    // The entry's attachment file (data file name + ".fj"), fetched on demand through the
    // checking page: the server applies the entry's reading rights and points. The reading
    // check comes first; `dataFile` names the local copy.
    EntryRead attachmentFile(std::size_t index);
    // True when the local data file must be fetched again.
    bool isnewdata(const catalog::EntryRecord& record, const std::filesystem::path& file) const;
    // Downloads ahead of time every readable entry from first to last into the working folder.
    std::size_t downlinedata(std::size_t first, std::size_t last);
    // Writes the offline copies.
    Status savelinedata();
    // "强制从服务器下载目录数据" / "从服务器下载备份目录数据" after the user's Yes.
    Status forceCatalogDownload();
    Status downloadBackupCatalog();
    // Removes what was extracted for display and the unpacked settings; the download cache
    // stays for the next run.
    void removeTempContent();

    catalog::CatalogBook& book() { return book_; }
    const Rights& rights() const { return rights_; }
    long long points() const { return rights_.points; }
    const ServerState& state() const { return state_; }
    const std::string& paramText() const { return paramText_; }
    bool workingOffline() const { return ctx_.workingOffline; }
    const std::string& bookAddress() const { return address_; }
    const std::string& caption() const { return caption_; }
    // The caption over one already in force (a book program's name): the server's title
    // ("bttxt") replaces it, its book name only fills a window without one.
    const std::string& captionOver(const std::string& inForce) const {
        return title_.empty() && !inForce.empty() ? inForce : caption_;
    }
    const ReaderOptions& options() const { return opt_; }
    // The parameter page's preset reader account and the book's name and version (GBK).
    const std::string& presetUser() const { return presetUser_; }
    const std::string& presetPassword() const { return presetPassword_; }
    const std::string& bookName() const { return bookName_; }
    const std::string& bookVersion() const { return bookVersion_; }
    const std::string& contactText() const { return contact_; }
    const std::filesystem::path& templatePage() const { return templatePage_; }
    // Folders in use.
    std::filesystem::path cacheFolder() const;
    std::filesystem::path contentFolder() const;
    std::filesystem::path settingsTemp() const;
    const std::filesystem::path& workingFolder() const { return working_; }
    const std::filesystem::path& offlineFolder() const { return offline_; }
    // Requests made to the server's data, for checks (HEAD and GET).
    std::size_t requests() const { return requests_; }

private:
    DownloadResult download(std::string_view remote, const std::filesystem::path& local, int mode);
    std::string catalogRemote(int number, std::string_view kind) const;
    bool stampFresh(const char* section) const;
    void writeStamp(const char* section) const;
    std::filesystem::path bookIni() const;
    Status prepareWorking();
    Status extract(const catalog::EntryRecord& rec, const std::filesystem::path& dataFile,
                   std::filesystem::path& content);
    void takeReplyKeys(const std::string& reply);

    HttpClient& http_;
    ReaderUi& ui_;
    ReaderOptions opt_;
    DownloadContext ctx_;
    ServerState state_;
    catalog::CatalogBook book_;
    Rights rights_;
    std::string address_;
    std::string paramText_;
    std::string loginReply_;
    std::string sid_;
    std::string logoutAddress_;
    std::string downmlpath_, dataVersion_, contact_, caption_, title_;
    std::string presetUser_, presetPassword_, bookName_, bookVersion_ = "1.0.0.0";
    int startNumber_ = 0;
    std::filesystem::path working_, offline_, templatePage_;
    std::size_t requests_ = 0;
};

} // namespace qk::online
