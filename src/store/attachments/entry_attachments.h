#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/status.h"
#include "store/attachments/attachment_file.h"

namespace qk::catalog {
struct CatalogBook;
class CatalogNode;
class EntryRecord;
} // namespace qk::catalog

// The attachment commands on a book: what the window's attachment panel and qkb both call.
// A change marks the entry for the next upload and the catalog changed.
namespace qk::store {

namespace attachtext {
inline constexpr const char* kEmptyCatalog = "请先添加目录再导入附件!";
inline constexpr const char* kSelectToDelete = "请先选中要删除的附件";
inline constexpr const char* kConfirmDelete = "确认删除选中的附件?";
inline constexpr const char* kSelectToSave = "请先选中要另存为的附件";
inline constexpr const char* kImportTitle = "导入附件";
inline constexpr const char* kSaveTitle = "附件另存为";
inline constexpr const char* kShowPanel = "显示附件框(&S)";
inline constexpr const char* kOpenHint = "双击打开运行";
inline constexpr const char* kDelete = "删除";
} // namespace attachtext

// The attachment file of the entry in the working folder; nullopt when its id is not a plain
// name.
std::optional<std::filesystem::path> entryAttachmentPath(const std::filesystem::path& working,
                                                         const catalog::EntryRecord& record,
                                                         std::string* why = nullptr);

// Appends `files` (sorted by name first) as attachments of `node`. Stops at the first failure;
// what was appended before it stays.
Status attachFiles(catalog::CatalogBook& book, catalog::CatalogNode& node,
                   const std::filesystem::path& working, std::vector<std::filesystem::path> files);
// Deletes attachment `index` (from 0) of `node`.
Status detachFile(catalog::CatalogBook& book, catalog::CatalogNode& node,
                  const std::filesystem::path& working, std::size_t index);
// Takes back attachment `index` (from 0) of `node` from `edited`, a copy changed outside.
Status replaceAttachment(catalog::CatalogBook& book, catalog::CatalogNode& node,
                         const std::filesystem::path& working, std::size_t index,
                         const std::filesystem::path& edited);
// The attachments of `node` as stored.
Status listAttachments(const std::filesystem::path& working, const catalog::EntryRecord& record,
                       std::vector<AttachmentRecord>& out);

// The file filter of "导入附件": every file, then the kinds the program's file-type setting
// offers (every one with the setting 1), in the Qt form "text (*.a *.b);;...".
std::string attachmentImportFilter();
// The save filter for a stored name: "文件(*.ext)".
std::string attachmentSaveFilter(const std::string& storedNameUtf8);
// Attachments of these extensions open in the program's page view.
bool opensInPageView(const std::filesystem::path& file);

} // namespace qk::store
