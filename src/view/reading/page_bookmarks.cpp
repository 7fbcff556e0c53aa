/*
 * Stores two kinds of bookmark for a book. Catalog bookmarks live in memory and are saved as a
 * little-endian count followed by 32-bit entry indexes. Page bookmarks are two parallel line
 * lists, positions and decimal indexes; add, remove and clear change both lists together and then
 * rewrite both files, and load trims them to equal length. An index read back is checked before
 * conversion.
 */
#include "view/reading/page_bookmarks.h"

#include <algorithm>
#include <cstdint>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/line_list_file.h"

namespace qk::view {

bool CatalogBookmarks::add(std::string name, std::size_t index, std::string entryId) {
    for (const auto& b : list_)
        if (b.entryId == entryId) return false;
    list_.push_back({std::move(name), index, std::move(entryId)});
    return true;
}

std::filesystem::path catalogBookmarksFile(const std::filesystem::path& folder,
                                           const std::string& bookId) {
    return folder / (bookId + ".ksq");
}

Status saveCatalogBookmarks(const std::filesystem::path& file, const CatalogBookmarks& marks) {
    std::vector<std::size_t> indexes;
    for (const CatalogBookmark& b : marks.list())
        indexes.push_back(b.index);
    // The file holds the distinct indexes in ascending order, not the list's order, so two
    // bookmarks on one index are saved once.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.empty()) {
        std::error_code ec;
        // An empty list deletes the file and reports success whether or not the removal worked.
        std::filesystem::remove(file, ec);
        return {};
    }
    std::string data;
    // Least significant byte first: 258 becomes bytes 02 01 00 00.
    auto put = [&data](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(static_cast<std::uint32_t>(indexes.size()));
    for (std::size_t i : indexes)
        put(static_cast<std::uint32_t>(i));
    return fileutil::writeFileAtomic(file, data);
}

std::vector<std::size_t> loadCatalogBookmarks(const std::filesystem::path& file) {
    std::string data;
    // A file too short to hold the count field gives no indexes.
    if (!fileutil::readFile(file, data) || data.size() < 4) return {};
    auto get = [&data](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
        return v;
    };
    // Example: a 12-byte file passes only with count 2; count 3, or a 13-byte file, gives no
    // indexes.
    const std::uint32_t count = get(0);
    // A count the file cannot hold, or a negative index, marks a damaged file.
    if (count != (data.size() - 4) / 4 || (data.size() - 4) % 4 != 0) return {};
    std::vector<std::size_t> out;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t v = get(4 + 4 * static_cast<std::size_t>(i));
        // One bad index discards every index in the file, not just itself.
        if (v > 0x7FFFFFFFu) return {};
        out.push_back(v);
    }
    // Sorting again keeps the result ascending and free of repeats even for files
    // saveCatalogBookmarks did not write.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

PageBookmarks::PageBookmarks(const std::filesystem::path& folder, const std::string& bookId)
    : posFile_(folder / (bookId + "pos.txt")), idxFile_(folder / (bookId + "idx.txt")) {}

void PageBookmarks::load() {
    positions_ = readLineList(posFile_);
    indexes_ = readLineList(idxFile_);
    // The longer list loses its trailing lines, so positions and indexes pair by line number.
    const std::size_t n = std::min(positions_.size(), indexes_.size());
    positions_.resize(n);
    indexes_.resize(n);
}

Status PageBookmarks::save() const {
    // Both file names share one parent folder, so creating it once covers the indexes file too.
    if (!fileutil::ensureDir(posFile_.parent_path()))
        return Status::error("cannot create " + posFile_.parent_path().string());
    // The indexes file is written only after the positions file succeeds.
    if (!writeLineList(posFile_, positions_) || !writeLineList(idxFile_, indexes_))
        return Status::error("cannot write " + posFile_.string());
    return {};
}

Status PageBookmarks::add(std::size_t index, std::string position) {
    positions_.push_back(std::move(position));
    indexes_.push_back(std::to_string(index));
    return save();
}

Status PageBookmarks::remove(std::size_t line) {
    // `line` counts from 0; the message shows the number from 1 that the list displays.
    if (line >= positions_.size()) return Status::error("no bookmark " + std::to_string(line + 1));
    positions_.erase(positions_.begin() + static_cast<std::ptrdiff_t>(line));
    indexes_.erase(indexes_.begin() + static_cast<std::ptrdiff_t>(line));
    return save();
}

Status PageBookmarks::clear() {
    positions_.clear();
    indexes_.clear();
    return save();
}

std::optional<std::size_t> PageBookmarks::index(std::size_t line) const {
    if (line >= indexes_.size()) return std::nullopt;
    const std::string& t = indexes_[line];
    // At most nine digits keeps stoul from overflowing, and an empty line, sign or space gives
    // nullopt instead of throwing.
    if (t.empty() || t.size() > 9 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(t));
}

std::vector<std::string>
PageBookmarks::lines(const std::function<std::string(std::size_t)>& name) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        auto idx = index(i);
        out.push_back(gbk::fromUtf8(marktext::kLinePrefix) + std::to_string(i + 1) + "-" +
                      (idx ? name(*idx) : std::string()));
    }
    return out;
}

} // namespace qk::view
