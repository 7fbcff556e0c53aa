/*
 * Runs the attachment commands on one entry of an open book. Each command opens the entry's
 * attachment file afresh through openFor and applies one AttachmentFile change. On success it
 * marks the entry for upload and the catalog changed through markEntryChanged. The remaining
 * functions build Qt file-dialog filters and pick page-view attachments by extension.
 */
#include "store/attachments/entry_attachments.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "catalog/catalog_book.h"
#include "store/data_file.h"

namespace qk::store {

namespace fs = std::filesystem;

std::optional<fs::path> entryAttachmentPath(const fs::path& working,
                                            const catalog::EntryRecord& record, std::string* why) {
    // The attachment file sits beside the entry data file, so this fails exactly when the data
    // file path does.
    auto data = dataFilePath(working, record, why);
    if (!data) return std::nullopt;
    return attachmentFilePath(*data);
}

namespace {

Status openFor(const fs::path& working, const catalog::EntryRecord& record, AttachmentFile& out) {
    std::string why;
    auto path = entryAttachmentPath(working, record, &why);
    if (!path) return Status::error(why);
    // Replacing the object drops anything loaded before, and load then reads the table.
    out = AttachmentFile(*path);
    return out.load();
}

void markEntryChanged(catalog::CatalogBook& book, catalog::CatalogNode& node) {
    // The entry goes up again with its attachment file at the next publication.
    node.record().setOnServer(0);
    book.tree.recordChanged(&node);
    book.markChanged();
}

} // namespace

Status attachFiles(catalog::CatalogBook& book, catalog::CatalogNode& node, const fs::path& working,
                   std::vector<fs::path> files) {
    // Checked before anything else: an empty catalog takes no attachments, not even an empty file
    // list.
    if (book.tree.empty()) return Status::error(attachtext::kEmptyCatalog);
    AttachmentFile file{fs::path()};
    if (Status st = openFor(working, node.record(), file); !st) return st;
    // Sorting by file name makes the order of the new attachments independent of the order in
    // which the files were picked.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    Status result;
    std::size_t added = 0;
    for (const auto& f : files) {
        result = file.add(f);
        if (!result) break;
        ++added;
    }
    // Marked even when a later file failed, since the files before it stay attached. With an empty
    // list nothing is marked and the default Status is returned.
    if (added > 0) markEntryChanged(book, node);
    return result;
}

Status detachFile(catalog::CatalogBook& book, catalog::CatalogNode& node, const fs::path& working,
                  std::size_t index) {
    AttachmentFile file{fs::path()};
    if (Status st = openFor(working, node.record(), file); !st) return st;
    if (Status st = file.remove(index); !st) return st;
    markEntryChanged(book, node);
    return {};
}

Status replaceAttachment(catalog::CatalogBook& book, catalog::CatalogNode& node,
                         const fs::path& working, std::size_t index, const fs::path& edited) {
    AttachmentFile file{fs::path()};
    if (Status st = openFor(working, node.record(), file); !st) return st;
    if (Status st = file.replace(index, edited); !st) return st;
    markEntryChanged(book, node);
    return {};
}

Status listAttachments(const fs::path& working, const catalog::EntryRecord& record,
                       std::vector<AttachmentRecord>& out) {
    AttachmentFile file{fs::path()};
    Status st = openFor(working, record, file);
    // Copied even when openFor failed, so the list is only meaningful with a good status.
    out = file.list();
    return st;
}

std::string attachmentImportFilter() {
    return "所有文件(*.*) (*);;网页文件(*.htm;*.html) (*.htm *.html);;"
           "Word文档;Excel文档;幻灯片文件(*.doc;*.xls;*.ppt;*.pps) (*.doc *.xls *.ppt *.pps);;"
           "文本文件(*.txt) (*.TXT *.txt);;RTF文件(*.rtf) (*.RTF *.rtf);;"
           "图片及动画(*.jpg;*.gif;*.ico;*.swf;*.tif;*.bmp) "
           "(*.jpg *.gif *.ico *.swf *.tif *.bmp);;"
           "单一网页文件(*.mht) (*.mht);;PDF文档;CHM文件(*.pdf;*.chm) (*.pdf *.chm);;"
           "可执行文件(*.EXE) (*.exe)";
}

std::string attachmentSaveFilter(const std::string& storedName) {
    std::string ext;
    // A name without a dot gives "文件(*) (*)"; for "a.b.pdf" only ".pdf" is used.
    if (auto dot = storedName.rfind('.'); dot != std::string::npos) ext = storedName.substr(dot);
    return "文件(*" + ext + ") (*" + ext + ")";
}

bool opensInPageView(const fs::path& file) {
    static constexpr std::array<std::string_view, 10> kinds{
        ".txt", ".gif", ".jpg", ".bmp", ".htm", ".swf", ".djvu", ".mht", ".ico", ".tif"};
    // extension() keeps the dot and the comparison is in lower case, so "X.JPG" matches ".jpg"; a
    // file without an extension never matches.
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kinds.begin(), kinds.end(), ext) != kinds.end();
}

} // namespace qk::store
