#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_book.h"
#include "shell/status.h"

// "导出目录式网站": the catalog as a two-frame web site (`N171Click`).
namespace qk::exports {

namespace sitetext {
inline constexpr const char* kEmptyCatalog = "请先新建目录!";
inline constexpr const char* kWorking = "正在处理，请稍候...";
inline constexpr const char* kDone = "成功生成目录式网站";
inline constexpr const char* kChooseFolder = "选择导出的文件夹";
} // namespace sitetext

// The site kit's files, copied into every site.
inline constexpr const char* kSiteKitFiles[] = {"QKDXTree.js", "QKSOFT.js",      "theme.css",
                                                "folder.gif",  "folderopen.gif", "home.gif",
                                                "page.gif"};
// The kit's folder in the program's data folder.
inline constexpr const char* kSiteKitFolder = "qkdxweb";

// True when the tree script of the kit is there.
bool siteKitPresent(const std::filesystem::path& kitFolder);

struct SiteJob {
    Status status;
    bool kitMissing = false;     // message 33
    std::filesystem::path index; // X/index.htm
    std::size_t pages = 0;       // entries in the tree
    std::vector<std::string> failuresGbk;
};

// Writes the site into `folder` (made when missing; the kit's files and the site's own names
// are replaced there).
SiteJob exportSite(const ExportBook& book, const std::filesystem::path& folder,
                   const std::filesystem::path& kitFolder, const ExportReport& report = {});

} // namespace qk::exports
