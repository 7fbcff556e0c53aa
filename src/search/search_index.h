#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_book.h"
#include "search/catalog_search.h"
#include "search/office_text.h"
#include "shell/status.h"

// Building search text files: one entry from a given text (`savesearchdataweb`, also after the
// author confirms a page edit), or every entry that still lacks one. Pages give their visible
// text; Word and other documents the text LibreOffice makes of them.
namespace qk::search {

inline constexpr const char* kAllIndexedText = "已经生成了全部网页文档搜索索引";
inline constexpr const char* kIndexDoneQuestion =
    "成功生成网页文档搜索索引\n是否上传索引数据到服务器?";
inline constexpr const char* kWordAllIndexedText = "word文档已经生成过搜索索引";

// Writes the search text file of the entry at `index` and marks its record (byte 348 = 0,
// bytes 368..375 = the file's time). The catalog is marked changed; saving it is the caller's.
Status savesearchdataweb(catalog::CatalogBook& book, catalog::CatalogNode& node, std::size_t index,
                         const std::filesystem::path& working, std::string_view textGbk,
                         double now = 0);

// True when the entry is of a kind the walk indexes and its search text file is missing.
bool needsSearchText(const catalog::CatalogNode& node, const std::filesystem::path& working,
                     bool documents);

struct IndexOptions {
    bool pages = true;              // kinds 1 and 10
    bool documents = false;         // Word, Docx, WPS (needs `office`)
    OfficeText* office = nullptr;   // converter for documents
    std::filesystem::path scratch;  // private folder for documents being converted
    std::optional<ScanRange> range; // nothing: the whole catalog
    double now = 0;
    std::function<void(std::size_t index, const catalog::CatalogNode& node)> progress;
    std::function<bool()> cancelled;
};

struct IndexResult {
    std::size_t written = 0;
    std::size_t skipped = 0;           // entries whose text could not be made
    std::vector<std::string> warnings; // why (UTF-8), for the error log
    bool completed = true;
};

// Walks the range and writes every missing search text file.
IndexResult buildSearchTexts(catalog::CatalogBook& book, const std::filesystem::path& working,
                             const IndexOptions& options);

// The text a search text file is made of for one entry (page text, or document text).
Status indexText(const catalog::CatalogNode& node, const std::filesystem::path& working,
                 const pack::Keys& keys, const IndexOptions& options, std::string& textGbk);

} // namespace qk::search
