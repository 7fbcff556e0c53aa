#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace qk::catalog {
class EntryRecord;
}

// The local files an entry owns besides its record: the entry data file, its search text
// ("~s") and its attachment file (".fj"). They share the entry id, so references and moved
// entries keep them; purging an entry deletes them together.
namespace qk::store {

std::vector<std::filesystem::path> entryFiles(const std::filesystem::path& dataFile);

// Deletes the entry's files (failures ignored); the data file's path, nullopt when the stored
// id does not make a plain name.
std::optional<std::filesystem::path> deleteEntryFiles(const std::filesystem::path& working,
                                                      const catalog::EntryRecord& record);

} // namespace qk::store
