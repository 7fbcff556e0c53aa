/*
 * Finds an entry's text for the full-text search and caches it. LocalEntryFiles locates data files
 * and search text files in a working folder and reports absent files as nothing.
 * FullTextSource::upperText asks its EntryFiles for permission and files, then reads and
 * upper-cases the text. It stores the result in the optional TextCache, whose mutex lets parallel
 * searches share it.
 */
#include "search/full_text.h"

#include <cstring>

#include "catalog/content_kinds.h"
#include "search/entry_text.h"
#include "search/rtf_text.h"
#include "search/search_text_file.h"
#include "shell/gbk.h"
#include "store/data_file.h"
#include "view/rtf/rtf_reader.h"

namespace qk::search {

namespace fs = std::filesystem;

std::optional<fs::path> LocalEntryFiles::dataFile(std::size_t, const catalog::EntryRecord& record) {
    auto p = store::dataFilePath(working_, record);
    std::error_code ec;
    // Filesystem errors go to ec, so an unreadable path is reported as a missing file instead of
    // throwing.
    if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
    return p;
}

std::optional<fs::path> LocalEntryFiles::searchTextFile(std::size_t,
                                                        const catalog::EntryRecord& record) {
    auto p = store::dataFilePath(working_, record);
    if (!p) return std::nullopt;
    fs::path s = searchTextPath(*p);
    std::error_code ec;
    if (!fs::is_regular_file(s, ec)) return std::nullopt;
    return s;
}

std::string TextCache::keyOf(const catalog::EntryRecord& record) {
    std::string key = record.entryId();
    const double times[2] = {record.saveTime(), record.searchTime()};
    // The key is the entry id followed by the raw bytes of both times and one byte for the content
    // kind. Any change to a time or to the kind gives a new key, so the older text is not found.
    key.append(reinterpret_cast<const char*>(times), sizeof times);
    key.push_back(static_cast<char>(record.contentKind()));
    return key;
}

TextCache::Text TextCache::find(const catalog::EntryRecord& record) const {
    const std::string key = keyOf(record);
    std::lock_guard lock(mutex_);
    auto it = texts_.find(key);
    // The shared pointer is copied under the lock, so a caller keeps its text even if clear runs
    // meanwhile.
    return it == texts_.end() ? nullptr : it->second;
}

void TextCache::put(const catalog::EntryRecord& record, Text text) {
    std::string key = keyOf(record);
    std::lock_guard lock(mutex_);
    texts_[std::move(key)] = std::move(text);
}

void TextCache::clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
}

std::size_t TextCache::size() const {
    std::lock_guard lock(mutex_);
    return texts_.size();
}

TextCache::Text FullTextSource::upperText(std::size_t index, const catalog::CatalogNode& node) {
    const catalog::EntryRecord& record = node.record();
    const int k = record.contentKind();
    if (!isTextKind(k) && !isIndexedKind(k)) return nullptr;
    if (!files_.mayRead(index, record)) return nullptr;
    if (cache_) {
        // The cache is consulted only after mayRead, so a cached text is not returned for an entry
        // the reader may not read.
        if (TextCache::Text hit = cache_->find(record)) return hit;
    }
    std::string text;
    bool read = false;
    if (isTextKind(k)) {
        if (auto data = files_.dataFile(index, record)) {
            std::string content;
            if (readMainFile(*data, keys_, content)) {
                // Most rich text is plain GBK in RTF: read straight, without the text model.
                std::optional<std::string> fast;
                if (k == catalog::kind::RichText && rtf::looksLikeRtf(content))
                    fast = rtfSearchText(content);
                text = fast ? std::move(*fast) : plainTextOf(k, content);
                read = true;
            }
        }
    }
    if (!read) {
        // Pages and documents, and a text entry the search may not fetch (one that costs
        // points): the search text file, when it has one.
        if (auto s = files_.searchTextFile(index, record))
            read = static_cast<bool>(readSearchTextFile(*s, keys_, text));
    }
    // A failed read is not cached, so the entry is tried again on the next search; an empty text
    // that was read is cached.
    if (!read) return nullptr;
    auto upper = std::make_shared<const std::string>(gbk::upper(text));
    if (cache_) cache_->put(record, upper);
    return upper;
}

} // namespace qk::search
