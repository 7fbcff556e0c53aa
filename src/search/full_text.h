#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "catalog/catalog_tree.h"
#include "packing/pack_keys.h"

// Where the full-text search gets an entry's text (`getallseach`), and the cache that keeps
// each entry's text for the open book so that a second search unpacks nothing.
namespace qk::search {

// The files of an entry as the search may read them. A local book has them in its working
// folder; a book read online downloads them (without charging points: a paid entry gives only
// its search text file).
class EntryFiles {
public:
    virtual ~EntryFiles() = default;
    // The reader may read the entry at all (reading level, entry level). Others are never hits.
    virtual bool mayRead(std::size_t index, const catalog::EntryRecord& record) {
        (void)index;
        (void)record;
        return true;
    }
    // The entry data file, when the search may read it.
    virtual std::optional<std::filesystem::path> dataFile(std::size_t index,
                                                          const catalog::EntryRecord& record) = 0;
    // The search text file ("~s"), when there is one.
    virtual std::optional<std::filesystem::path>
    searchTextFile(std::size_t index, const catalog::EntryRecord& record) = 0;
    // Whether several threads may ask at once (a network client may not).
    virtual bool concurrent() const { return false; }
};

// A local book: the files of its working folder.
class LocalEntryFiles : public EntryFiles {
public:
    explicit LocalEntryFiles(std::filesystem::path working) : working_(std::move(working)) {}
    std::optional<std::filesystem::path> dataFile(std::size_t index,
                                                  const catalog::EntryRecord& record) override;
    std::optional<std::filesystem::path>
    searchTextFile(std::size_t index, const catalog::EntryRecord& record) override;
    bool concurrent() const override { return true; }

private:
    std::filesystem::path working_;
};

// The upper-cased plain text of each entry, keyed by entry id and the record's times (content
// save, search text), so an edited entry is read again. Safe to share between threads.
class TextCache {
public:
    using Text = std::shared_ptr<const std::string>;
    Text find(const catalog::EntryRecord& record) const;
    void put(const catalog::EntryRecord& record, Text text);
    void clear();
    std::size_t size() const;

private:
    static std::string keyOf(const catalog::EntryRecord& record);
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Text> texts_;
};

// The upper-cased full text of entries: rich and plain text from the data file, pages and
// indexed documents from their search text file. Nothing for other kinds, for entries the
// reader may not read, and for entries whose files cannot be read (a failure is a non-hit).
class FullTextSource {
public:
    FullTextSource(EntryFiles& files, pack::Keys keys, TextCache* cache = nullptr)
        : files_(files), keys_(keys), cache_(cache) {}
    TextCache::Text upperText(std::size_t index, const catalog::CatalogNode& node);
    bool concurrent() const { return files_.concurrent(); }

private:
    EntryFiles& files_;
    pack::Keys keys_;
    TextCache* cache_;
};

} // namespace qk::search
