#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/chm/chm_project.h"
#include "export/export_book.h"
#include "shell/status.h"

// Writing a help project for a whole book (`createchminifile` with `createchmfile`): one page
// per exportable entry, the contents, the index, the optional home page and the project file.
namespace qk::exports {

// Messages of the help-file export (GBK on screen, UTF-8 here).
namespace chmtext {
inline constexpr const char* kEmptyCatalog = "没有数据，不能生成chm，请进行导入文档!";
inline constexpr const char* kFrameTemplate = "chm文件不支持框架网页模板，请设置非框架网页模板!";
inline constexpr const char* kEntryCount = "要处理的目录数：";
inline constexpr const char* kEntryCountEnd = "个";
inline constexpr const char* kWritingSources = "正在生成chm源文件...";
inline constexpr const char* kCompiling = "正在打包生成chm文件...";
inline constexpr const char* kDone = "成功生成，正在启动生成的chm...";
inline constexpr const char* kNoOutput = "先选择要生成的chm文件名!";
inline constexpr const char* kNoCompiler =
    "没有找到chm编译程序chmcmd（请安装fp-utils），不能生成chm文件!";
inline constexpr const char* kSearchDropped = "生成全文搜索索引出错，已生成不带全文搜索的chm文件。";
inline constexpr const char* kCompileFailed = "生成chm文件出错!";
inline constexpr const char* kSourceFolder = "chm源文件";
} // namespace chmtext

// Exportable: an entry with children, or rich text, ".mht", ".htm", ".jpg", ".gif", ".swf" or
// ".bmp" content.
bool chmExportable(const catalog::CatalogNode& node);

struct ChmSources {
    Status status;                        // the folder could not be written
    std::filesystem::path project;        // F/hhp.hhp
    std::string firstPage;                // the first exported page
    std::size_t pages = 0;                // entries listed
    bool frameTemplateRefused = false;    // pages were written without the template
    std::vector<std::string> failuresGbk; // "目录:" + progress + "  出错" + step
};

// Writes the project of `book` into `folder` (removed first). `compiledFile` is the project's
// "Compiled file" line, relative to `folder`.
ChmSources createchminifile(const ExportBook& book, const ChmOptions& options,
                            const std::filesystem::path& folder, const std::string& compiledFile,
                            const ExportReport& report = {});

} // namespace qk::exports
