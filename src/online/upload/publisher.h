#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_book.h"
#include "online/param_page.h"
#include "online/server_state.h"
#include "online/transport.h"
#include "online/upload/upload_panel.h"
#include "shell/status.h"

// Publishing a book into its book folder over the working FTP connection: entry data files,
// search data, the catalog with its server backup, the settings packages, the page template and
// the parameter page. Server names are relative to the FTP path in force.
namespace qk::online {

// Messages (UTF-8) the upload routines show.
namespace uploadtext {
inline constexpr const char* kSavingCatalog = "正在上传保存目录...";
inline constexpr const char* kUploadingEntry = "正在上传正文数据...";
inline constexpr const char* kUploadingCatalog = "正在上传目录数据...";
inline constexpr const char* kCatalogNotSent = "由于网络问题，目录数据没有上传成功...";
inline constexpr const char* kWaitLarge = "正在上传数据，请稍候...";
inline constexpr const char* kNetFailed = "网络连接失败3!,请进行重新上传\r";
inline constexpr const char* kUploadingSearch = "正在上传搜索索引数据...";
inline constexpr const char* kUploadingSearchEntry = "正在上传索引数据...";
inline constexpr const char* kUpdating = "正在更新数据...";
inline constexpr const char* kUpdateAll = "更新成功!";
inline constexpr const char* kUpdateSome = "部分更新成功!";
inline constexpr const char* kUpdateNone = "未更新成功!";
// "服务器空间 " + limit + "M 不够用了，第" + index + one of the two endings.
inline constexpr const char* kSpaceHead = "服务器空间 ";
inline constexpr const char* kSpaceMiddle = "M 不够用了，第";
inline constexpr const char* kSpaceEntries = "个目录后的数据不能进行上传了";
inline constexpr const char* kSpaceSearch = "个目录后的索引数据不能进行上传了";
} // namespace uploadtext

// Reconnect after this many uploads on one connection.
inline constexpr int kReconnectEvery = 20;
// The catalog is saved before the 99th entry of a run and then every 98 entries.
inline constexpr int kCatalogSaveEvery = 98;
// A server catalog of this size or smaller is overwritten without a backup.
inline constexpr std::int64_t kCatalogBackupMin = 100;
// Single files above this size show the upload panel.
inline constexpr std::int64_t kLargeFile = 102400;
// The space reserve kept free on the server.
inline constexpr std::int64_t kSpaceReserve = 1024000;

// The open book as the upload routines need it.
struct PublishBook {
    catalog::CatalogBook* book = nullptr;
    std::filesystem::path working;        // entry data files and the catalog file
    std::filesystem::path backup;         // the catalog's backup folder
    std::filesystem::path settingsFolder; // "wssetini", "db", "htmlmodel.htm", "saveinifile.ini"
    std::filesystem::path tempData;       // scratch packages
    std::filesystem::path home;           // "neterror.txt", the "passive" marker
    std::string catalogNumber = "0";      // "wssetini" [file] filebh
    BookParams params;                    // the parameter page's book values
    bool catalogFolder = true;            // the "mldata/" catalog layout
    std::filesystem::path skinChoice;     // the author's "inipz.ini" naming the custom skin
};

// What a run did.
struct PublishReport {
    Status status; // the first failure (network or space), if any
    std::size_t entriesSent = 0;
    bool spaceRefused = false;
    bool catalogSent = false;
    bool lastUploadFailed = false;
    std::int64_t freeSpace = 0; // bytes left by the space accounting (no limit: 0)
};

class Publisher {
public:
    Publisher(FtpConnection& ftp, ServerState& state, PublishBook& book, UploadPanel& panel);
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // `ftpconnect2`: drops the working connection and logs in again (5000 ms).
    Status ftpconnect2();
    // `ftpputdata`: one store with reconnecting, the folder chain and one retry.
    Status ftpputdata(const std::filesystem::path& local, std::string serverName, bool keepName);
    // `updata`: kind 1 under the FTP data path, kind 2 the catalog (with backup), 0 unchanged.
    Status updata(const std::filesystem::path& local, std::string_view serverName, int kind);
    // One entry's data file (or its linked outside document); sets the uploaded flag.
    Status upsmldata(std::size_t index);
    // One entry's search data "~s"; sets the search-data flag.
    Status upsearchmldata(std::size_t index);
    // Settings and catalog; clears the changes-not-uploaded flag on success.
    Status upmldata();
    // Settings parts sent (0..4); a part with nothing to send counts.
    int upsoftinidata(bool catalogFolder);
    // The page template "iniset/htmlmodel.zip"; `hasTemplate` says whether the book has one.
    Status uploadTemplate(bool* hasTemplate = nullptr);
    // "更新配置数据到服务器": template and settings; the message of the three outcomes.
    std::string uploadSettings();
    // The full publication ("保存并上传数据").
    PublishReport upalldata();
    // "上传当前目录数据" and "上传当前目录及子目录数据".
    Status uploadEntry(std::size_t index);
    PublishReport uploadBranch(std::size_t index);
    // "上传搜索索引数据".
    PublishReport uphtmlsearchdata();
    // Mode 1: used space of the uploaded entries; mode 5: all entries' sizes.
    std::int64_t getupalldata(int mode) const;
    // "统计使用空间": the book's data, catalog and settings sizes in one message.
    std::string spaceStatistics() const;

    // Free space after `used` bytes, in 64 bits (limit × 1048576 − used − reserve).
    static std::int64_t freeSpace(std::int64_t limitMb, std::int64_t used);

    // Counters for progress lines and benchmarks.
    int uploadsSinceConnect() const { return sinceConnect_; }
    std::size_t filesStored() const { return stored_; }
    const std::vector<std::string>& storedNames() const { return storedNames_; }
    std::uint64_t lastCatalogBytes() const { return catalogBytes_; }

private:
    Status saveCatalog(std::int32_t uploadPrefix);
    std::size_t firstNotUploaded() const;
    std::string siteRootPart() const;
    void logFailure(const std::filesystem::path& local, const std::string& server, double when);
    std::string spaceMessage(std::size_t index, const char* ending) const;
    // Over the space limit: shows and reports the refusal, true when the run must stop.
    bool refuseSpace(std::int64_t free, std::size_t index, const char* ending,
                     PublishReport& report);

    FtpConnection& ftp_;
    ServerState& state_;
    PublishBook& pb_;
    UploadPanel& panel_;
    int sinceConnect_ = 0;
    std::size_t stored_ = 0;
    std::vector<std::string> storedNames_;
    std::uint64_t catalogBytes_ = 0;
    bool panelShown_ = false;
};

// "neterror.txt" in the home folder: the failed uploads, three lines each.
std::filesystem::path netErrorLog(const std::filesystem::path& home);

// libcurl's and the servers' port errors count as "invalid port".
bool isInvalidPortError(std::string_view errorText);

} // namespace qk::online
