#include "search/catalog_search.h"

#include <algorithm>
#include <cstring>

#include "search/pinyin.h"
#include "shell/gbk.h"

namespace qk::search {

bool useListView(std::size_t entryCount, bool listSetting) {
    return listSetting || entryCount > kTreeViewLimit;
}

std::optional<ScanRange> scanRange(const catalog::CatalogTree& tree, int selected, bool scope) {
    if (tree.empty()) return std::nullopt;
    if (!scope) return ScanRange{0, tree.size() - 1};
    const catalog::CatalogNode* node =
        selected < 0 ? nullptr : tree.nodeAt(static_cast<std::size_t>(selected));
    if (!node) return std::nullopt;
    const auto first = static_cast<std::size_t>(selected);
    return ScanRange{first, first + node->descendantCount()};
}

bool initialsFlag(std::string_view rawQuery) {
    for (char c : rawQuery) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x30 || b > 0x7B) return false;
    }
    return true;
}

std::string prepareQuery(std::string_view rawQuery) {
    return gbk::upper(gbk::trim(rawQuery));
}

EntryMatcher::EntryMatcher(SearchMode mode, std::string upperQuery, bool initials,
                           FullTextSource* texts)
    : mode_(mode), query_(std::move(upperQuery)), initials_(initials), texts_(texts) {}

bool EntryMatcher::compareText(std::string_view text) const {
    const std::string upper = gbk::upper(text);
    if (gbk::find(upper, query_) != std::string::npos) return true;
    return initials_ && gbk::upper(cConvert(text)).find(query_) != std::string::npos;
}

bool EntryMatcher::operator()(std::size_t index, const catalog::CatalogNode& node) const {
    if (query_.empty()) return false;
    const catalog::EntryRecord& r = node.record();
    switch (mode_) {
    case SearchMode::Name:
        return compareText(node.name());
    case SearchMode::IssuingUnit:
        return compareText(r.issuingUnit());
    case SearchMode::DocumentNumber:
        return compareText(r.documentNumber());
    case SearchMode::EffectiveDate:
        return compareText(r.effectiveDate());
    case SearchMode::FileStatus:
        return compareText(r.fileStatus());
    case SearchMode::FullText: {
        if (!texts_) return false;
        const TextCache::Text text = texts_->upperText(index, node);
        // A plain byte search, as fast as memory allows.
        return text && ::memmem(text->data(), text->size(), query_.data(), query_.size());
    }
    case SearchMode::Network:
        return false;
    }
    return false;
}

ListResult listSearch(const catalog::CatalogTree& tree, ScanRange range, const EntryMatcher& match,
                      const SearchControl& control) {
    ListResult out;
    const auto& order = tree.order();
    const bool fullText = match.mode() == SearchMode::FullText;
    for (std::size_t i = range.first; i <= range.last && i < order.size(); ++i) {
        if (fullText && control.progress) control.progress(i, *order[i]);
        if (match(i, *order[i])) out.hits.push_back(i);
        if (control.cancelled && control.cancelled()) {
            out.completed = i == range.last;
            break;
        }
    }
    return out;
}

TreeResult treeSearch(const catalog::CatalogTree& tree, ScanRange range, const EntryMatcher& match,
                      const SearchControl& control) {
    TreeResult out;
    const auto& order = tree.order();
    if (range.first >= order.size()) return out;
    const int baseLevel = order[range.first]->level();
    // The copies open along the path from the range's top to the entry being placed: every
    // entry with children is copied, so an entry's parent copy is always on this path.
    std::vector<ResultNode*> path;
    const bool fullText = match.mode() == SearchMode::FullText;
    for (std::size_t i = range.first; i <= range.last && i < order.size(); ++i) {
        const catalog::CatalogNode& node = *order[i];
        const auto level = static_cast<std::size_t>(std::max(0, node.level() - baseLevel));
        if (path.size() > level) path.resize(level);
        if (fullText && control.progress) control.progress(i, node);
        const bool hit = match(i, node);
        if (hit || node.hasChildren()) {
            auto copy = std::make_unique<ResultNode>();
            copy->index = i;
            copy->entryId = node.record().entryId();
            copy->hit = hit;
            ResultNode* placed = copy.get();
            if (level == 0 || path.empty())
                out.roots.push_back(std::move(copy));
            else
                path.back()->children.push_back(std::move(copy));
            path.push_back(placed);
            if (hit) ++out.hits;
        }
        if (control.cancelled && control.cancelled()) {
            out.completed = i == range.last;
            break;
        }
    }
    // Keep what holds a hit; copies made only for their place and empty below go.
    std::function<bool(ResultNode&)> prune = [&](ResultNode& n) {
        bool keep = n.hit;
        auto& c = n.children;
        std::erase_if(c, [&](const std::unique_ptr<ResultNode>& child) { return !prune(*child); });
        return keep || !c.empty();
    };
    std::erase_if(out.roots, [&](const std::unique_ptr<ResultNode>& r) { return !prune(*r); });
    return out;
}

} // namespace qk::search
