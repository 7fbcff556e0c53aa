/*
 * Chooses list or tree view, works out which catalog indexes a search covers, and compares entries
 * one aspect at a time through EntryMatcher, which expects the query from prepareQuery.
 * compareRange drives both searches. It records hit, no-hit or not-compared for each entry of the
 * range, on several threads when the matcher allows, and stops at a cancel. listSearch turns those
 * states into ascending indexes. treeSearch rebuilds the range's nesting as ResultNode copies and
 * prunes the branches that hold no hit.
 */
#include "search/catalog_search.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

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
    // The range is the selected index plus as many following indexes as the node has descendants,
    // so entry 10 with 3 descendants gives 10 through 13. compareRange clips a last index that
    // lies past the catalog's end.
    return ScanRange{first, first + node->descendantCount()};
}

bool initialsFlag(std::string_view rawQuery) {
    for (char c : rawQuery) {
        const auto b = static_cast<unsigned char>(c);
        // Any byte outside 0x30..0x7B ends the check, so a blank (0x20) or a GBK byte (0x81 and
        // up) turns initials off. An empty query keeps the flag on.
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
    // The field is upper-cased like the query, so the match ignores ASCII case. With initials on,
    // the text converted by cConvert is also searched, using a plain byte find.
    if (gbk::find(upper, query_) != std::string::npos) return true;
    return initials_ && gbk::upper(cConvert(text)).find(query_) != std::string::npos;
}

bool EntryMatcher::operator()(std::size_t index, const catalog::CatalogNode& node) const {
    // An empty query, which is what a blank input becomes after prepareQuery, never hits in any
    // mode. This also keeps memmem below from searching for zero bytes.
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

bool EntryMatcher::concurrent() const {
    return mode_ == SearchMode::FullText && texts_ && texts_->concurrent();
}

namespace {

// Three states per entry let the caller tell a cancelled remainder, still kNotCompared, from
// entries that were compared and missed.
enum : std::uint8_t { kNotCompared = 0, kNoHit = 1, kHit = 2 };

struct Compared {
    std::vector<std::uint8_t> state; // per entry of the range
    bool completed = true;
};

// Compares every entry of the range; a cancel leaves the rest not compared. Full text from
// local files is read on every core: unpacking dominates and each entry stands alone.
Compared compareRange(const catalog::CatalogTree& tree, ScanRange range, const EntryMatcher& match,
                      const SearchControl& control) {
    Compared out;
    const auto& order = tree.order();
    if (range.first >= order.size()) return out;
    range.last = std::min(range.last, order.size() - 1);
    const std::size_t count = range.last - range.first + 1;
    out.state.assign(count, kNotCompared);
    const bool fullText = match.mode() == SearchMode::FullText;

    // Workers take chunks of 8 indexes from the shared counter, so each slot of state is written
    // by exactly one thread. The counter may run past count, which ends the worker that took it.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex calls; // the control's callbacks are called one at a time
    constexpr std::size_t kChunk = 8;
    auto work = [&] {
        while (!stop.load(std::memory_order_relaxed)) {
            const std::size_t begin = next.fetch_add(kChunk);
            if (begin >= count) return;
            for (std::size_t k = begin; k < std::min(count, begin + kChunk); ++k) {
                const std::size_t i = range.first + k;
                if (fullText && control.progress) {
                    std::lock_guard lock(calls);
                    control.progress(i, *order[i]);
                }
                out.state[k] = match(i, *order[i]) ? kHit : kNoHit;
                if (control.cancelled) {
                    std::lock_guard lock(calls);
                    if (control.cancelled()) stop = true;
                }
                if (stop) return;
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Several threads are used only for a concurrent matcher with more than 32 entries, capped at
    // 8, and the calling thread is one of them. For example, 4 cores and 100 entries give 3
    // helpers plus the caller.
    const std::size_t threads =
        match.concurrent() && count > 4 * kChunk ? std::min<std::size_t>(cores, 8) : 1;
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (auto& h : helpers)
        h.join();
    // Completion is read from the states, so a cancel that arrives once every slot is filled still
    // counts as completed.
    out.completed = std::find(out.state.begin(), out.state.end(), kNotCompared) == out.state.end();
    return out;
}

} // namespace

ListResult listSearch(const catalog::CatalogTree& tree, ScanRange range, const EntryMatcher& match,
                      const SearchControl& control) {
    ListResult out;
    const Compared c = compareRange(tree, range, match, control);
    for (std::size_t k = 0; k < c.state.size(); ++k)
        if (c.state[k] == kHit) out.hits.push_back(range.first + k);
    out.completed = c.completed;
    return out;
}

TreeResult treeSearch(const catalog::CatalogTree& tree, ScanRange range, const EntryMatcher& match,
                      const SearchControl& control) {
    TreeResult out;
    const auto& order = tree.order();
    if (range.first >= order.size()) return out;
    const int baseLevel = order[range.first]->level();
    const Compared c = compareRange(tree, range, match, control);
    out.completed = c.completed;
    // The copies open along the path from the range's top to the entry being placed: every
    // entry with children is copied, so an entry's parent copy is always on this path.
    std::vector<ResultNode*> path;
    for (std::size_t k = 0; k < c.state.size(); ++k) {
        const std::size_t i = range.first + k;
        const catalog::CatalogNode& node = *order[i];
        const auto level = static_cast<std::size_t>(std::max(0, node.level() - baseLevel));
        if (path.size() > level) path.resize(level);
        const bool hit = c.state[k] == kHit;
        // An entry with children is copied even without a hit, so that hits below it have a parent
        // to hang on. A childless non-hit is never copied.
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
