/*
 * Lists the three files an entry owns beside its data file, and deletes them as a group.
 */
#include "store/entry_files.h"

#include "shell/file_util.h"
#include "store/attachments/attachment_file.h"
#include "store/data_file.h"

namespace qk::store {

std::vector<std::filesystem::path> entryFiles(const std::filesystem::path& dataFile) {
    std::filesystem::path search = dataFile;
    // The search text file is the data file's full name with "~s" appended, not a changed
    // extension.
    search += "~s";
    return {dataFile, search, attachmentFilePath(dataFile)};
}

std::optional<std::filesystem::path> deleteEntryFiles(const std::filesystem::path& working,
                                                      const catalog::EntryRecord& record) {
    auto path = dataFilePath(working, record);
    // A refused id deletes nothing. Files that fail to delete still leave the path returned.
    if (!path) return std::nullopt;
    for (const auto& f : entryFiles(*path))
        fileutil::removeQuietly(f);
    return path;
}

} // namespace qk::store
