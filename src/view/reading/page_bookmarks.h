#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/status.h"

// Catalog bookmarks (`ListBox4`, for the open book only) and in-page bookmarks (`ListBox2`):
// two parallel lists, positions and entry indexes as decimal text, each in its own list file
// under "qksq/".
namespace qk::view {

namespace marktext {
inline constexpr const char* kCatalogLabel = "目录书签";
inline constexpr const char* kPageLabel = "页内书签";
inline constexpr const char* kLinePrefix = "页内书签 ";
inline constexpr const char* kSelectLine = "请选中某行再添加页内书签!";
inline constexpr const char* kAdded = "页内书签添加成功";
inline constexpr const char* kDelete = "删除页内书签";
inline constexpr const char* kAddCatalog = "添加到书签(&A)";
} // namespace marktext

struct CatalogBookmark {
    std::string name; // GBK
    std::size_t index = 0;
    std::string entryId;
};

// Each entry is added once while the book is open (keyed by its entry id).
class CatalogBookmarks {
public:
    bool add(std::string name, std::size_t index, std::string entryId);
    const std::vector<CatalogBookmark>& list() const { return list_; }
    void clear() { list_.clear(); }

private:
    std::vector<CatalogBookmark> list_;
};

// The catalog bookmarks kept across sessions: "qksq/" + book id + ".ksq", an int32 count and
// that many int32 entry indexes in catalog order; deleted when the list is empty.
std::filesystem::path catalogBookmarksFile(const std::filesystem::path& folder,
                                           const std::string& bookId);
Status saveCatalogBookmarks(const std::filesystem::path& file, const CatalogBookmarks& marks);
// The stored indexes (ascending, without repeats); a missing or damaged file gives none.
std::vector<std::size_t> loadCatalogBookmarks(const std::filesystem::path& file);

class PageBookmarks {
public:
    // "qksq/" + book id + "pos.txt" / "idx.txt" in the home folder.
    PageBookmarks(const std::filesystem::path& folder, const std::string& bookId);

    // Missing files are empty lists; lists of different lengths are cut to the shorter.
    void load();
    // Appends the entry index and position and saves both files.
    Status add(std::size_t index, std::string position);
    // Removes line `line` from both lists and rewrites both files.
    Status remove(std::size_t line);
    Status clear();

    std::size_t size() const { return positions_.size(); }
    const std::string& position(std::size_t line) const { return positions_[line]; }
    std::optional<std::size_t> index(std::size_t line) const;
    // "页内书签 " + running number (from 1) + "-" + the entry's name (GBK).
    std::vector<std::string> lines(const std::function<std::string(std::size_t)>& name) const;

    const std::filesystem::path& positionsFile() const { return posFile_; }
    const std::filesystem::path& indexesFile() const { return idxFile_; }

private:
    Status save() const;
    std::filesystem::path posFile_;
    std::filesystem::path idxFile_;
    std::vector<std::string> positions_;
    std::vector<std::string> indexes_;
};

} // namespace qk::view
