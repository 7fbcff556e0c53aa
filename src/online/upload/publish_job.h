#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "catalog/catalog_book.h"
#include "online/param_page.h"
#include "online/server_state.h"
#include "online/transport.h"
#include "online/upload/publisher.h"
#include "online/upload/upload_panel.h"

// One publish run of a book folder into the account's server: the book is re-keyed with the
// account's keys when it holds others, every input of the upload routines is taken from the
// book folder and the account, then everything not yet on the server goes up, and the page
// template after it. `qkb publish` and the desktop program's upload panel both run this; they
// only pass the folder, the account and the panel.
namespace qk::online {

struct PublishOptions {
    std::filesystem::path folder;   // the book folder (working folder of the catalog)
    std::filesystem::path tempData; // scratch: re-keying, packages
    std::filesystem::path home;     // "neterror.txt", the "passive" marker
    // The author's "inipz.ini": its custom skin file travels with the settings.
    std::filesystem::path skinChoice;
    // Keep the upload position of an interrupted run; without it the position starts at 0.
    // Entries already on the server are skipped either way (their uploaded flag).
    bool resume = false;
};

struct PublishOutcome {
    PublishReport report;
    std::string message;      // the message of a settings update (UTF-8)
    bool rekeyed = false;     // the book was repacked with the account's keys first
    bool hasTemplate = false; // the book has a page template (sent when the run succeeded)
    std::size_t filesStored = 0;
};

// The parameter page's values of the book in `folder` for `account`: the book name and version
// of the start settings (the folder's name and "1.0.0.0" when the settings never named them),
// the preset reader account, caption and notice line of "db/txtinifile.ini", the start number.
BookParams bookParamsOf(const std::filesystem::path& folder, const ServerState& account);

class PublishJob {
public:
    PublishJob(FtpConnection& ftp, ServerState& account, UploadPanel& panel);

    // Publishes `book`, which is open from options.folder (the desktop program's book; its
    // flags and keys change with the run).
    PublishOutcome run(catalog::CatalogBook& book, const PublishOptions& options);
    // Opens the book folder, then publishes it.
    PublishOutcome run(const PublishOptions& options);
    // "上传搜索索引数据": the search text files not yet on the server (the book published with
    // the account's keys before).
    PublishOutcome runSearchData(catalog::CatalogBook& book, const PublishOptions& options);

    // The upload commands of the server menu on the published book.
    enum class Command {
        Entry,    // "上传当前目录数据": the entry at `index`
        Branch,   // "上传当前目录及子目录数据": the entry and its descendants
        Settings, // "更新配置数据到服务器": template and settings, with the message
        Template, // "上传更新网页模板数据"
    };
    // Entries go up only with the keys the account publishes (after a full publication).
    PublishOutcome runCommand(catalog::CatalogBook& book, const PublishOptions& options,
                              Command command, std::size_t index = 0);
    // "统计使用空间" for the book (no connection is made).
    std::string spaceStatistics(catalog::CatalogBook& book, const PublishOptions& options);

private:
    PublishBook publishBookOf(catalog::CatalogBook& book, const PublishOptions& options) const;
    FtpConnection& ftp_;
    ServerState& account_;
    UploadPanel& panel_;
};

} // namespace qk::online
