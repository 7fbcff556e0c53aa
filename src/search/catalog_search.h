#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_tree.h"
#include "search/full_text.h"

// The catalog search: a query compared entry by entry in catalog order with one aspect of each
// entry, the hits collected as a list (`softsearch`) or as a pruned copy of the catalog tree
// (`setreesearch`). Texts are GBK; the query given to the matcher is trimmed and upper-cased.
namespace qk::search {

// The mode box's items, in their order.
enum class SearchMode {
    Name = 0,       // "目录搜索"
    FullText,       // "全文搜索"
    IssuingUnit,    // "发文单位"
    DocumentNumber, // "发布文号"
    EffectiveDate,  // "生效日期"
    FileStatus,     // "文件状态"
    Network,        // "网络搜索"
};

// Catalogs above this many entries always use the list, which needs no tree copy.
inline constexpr std::size_t kTreeViewLimit = 4999;
bool useListView(std::size_t entryCount, bool listSetting);

// First and last catalog index searched: the whole catalog, or with the scope box on, the
// selected entry and its descendants. Nothing for an empty catalog or a bad selection.
struct ScanRange {
    std::size_t first = 0;
    std::size_t last = 0;
};
std::optional<ScanRange> scanRange(const catalog::CatalogTree& tree, int selected, bool scope);

// The initials flag of a raw query: every byte within "0".."{" (digits, ASCII letters, a few
// signs); a blank or a Chinese character clears it.
bool initialsFlag(std::string_view rawQuery);

// The query as the matcher takes it: trimmed, ASCII upper-cased.
std::string prepareQuery(std::string_view rawQuery);

// `treenlsearch`: compares one entry in the mode. The full text comes from `texts` (none:
// full-text mode never hits).
class EntryMatcher {
public:
    EntryMatcher(SearchMode mode, std::string upperQuery, bool initials,
                 FullTextSource* texts = nullptr);
    bool operator()(std::size_t index, const catalog::CatalogNode& node) const;
    SearchMode mode() const { return mode_; }
    // Entries may be compared on several threads at once (full text from local files).
    bool concurrent() const;

private:
    bool compareText(std::string_view text) const;
    SearchMode mode_;
    std::string query_;
    bool initials_;
    FullTextSource* texts_;
};

// What a running search reports and asks. `progress` is told each entry before the full-text
// comparison; `cancelled` is asked after each comparison (a cancelled search keeps its hits).
// A full-text search of local files compares entries on every core; the calls then come from
// several threads, one at a time.
struct SearchControl {
    std::function<void(std::size_t index, const catalog::CatalogNode& node)> progress;
    std::function<bool()> cancelled;
};

struct ListResult {
    std::vector<std::size_t> hits; // catalog indexes in ascending order
    bool completed = true;         // false when cancelled
};

// `softsearch` over the range.
ListResult listSearch(const catalog::CatalogTree& tree, ScanRange range, const EntryMatcher& match,
                      const SearchControl& control = {});

// A node of the result tree: a hit or an ancestor of a hit.
struct ResultNode {
    std::size_t index = 0; // absolute catalog index
    std::string entryId;
    bool hit = false; // the entry itself matched (ancestors copied for their place: false)
    std::vector<std::unique_ptr<ResultNode>> children;
};

struct TreeResult {
    std::vector<std::unique_ptr<ResultNode>> roots;
    std::size_t hits = 0;
    bool completed = true;
    bool empty() const { return roots.empty(); }
};

// `setreesearch` over the range: every hit with the chain of its ancestors within the range,
// in catalog order; entries without hits below them are left out.
TreeResult treeSearch(const catalog::CatalogTree& tree, ScanRange range, const EntryMatcher& match,
                      const SearchControl& control = {});

} // namespace qk::search
