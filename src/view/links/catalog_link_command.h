#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "catalog/catalog_book.h"
#include "shell/status.h"
#include "packing/pack_keys.h"

// `createmllink`: a page of links to an entry and its siblings, stored as the parent's content
// (modes 1 and 2) or added as a new entry before the first sibling (mode 0). The core writes
// and stores the page; adding a new entry goes through the caller's import queue.
namespace qk::view {

enum class CatalogLinkMode : int {
    NewEntry = 0, // "生成同级目录链接": a new entry in front of the siblings
    ToParent = 1, // "生成所有空目录的子目录链接" runs this for every empty parent
    ToParentAndShow = 2, // "生成目录链接到父目录": the parent is selected afterwards
};

struct CatalogLinkSettings {
    std::filesystem::path workingFolder;     // the book's entry data files
    std::filesystem::path tempContentFolder; // temp data folder + book id: the page goes here
    std::filesystem::path tempDataFolder;    // with bookIdGbk, finds stale working files
    std::string bookIdGbk;
    bool readerMode = false;
    pack::Keys keys = pack::kDefaultBookKeys;
    bool numbering = false; // "1、" before each name
    // Mode 0: adds `page` as a new entry just before `firstSibling` (the import queue's
    // insertion mode 3); returns the new entry, nullptr when it could not be added.
    std::function<catalog::CatalogNode*(const std::filesystem::path& page,
                                        catalog::CatalogNode* firstSibling)>
        addPageEntry;
};

struct CatalogLinkOutcome {
    Status status;
    std::filesystem::path page;             // the page written
    catalog::CatalogNode* stored = nullptr; // the entry that now holds the page
    catalog::CatalogNode* show = nullptr;   // the entry to select and display afterwards
};

// Runs `createmllink(entry, mode)`. The catalog is marked changed; saving it is the caller's.
CatalogLinkOutcome createmllink(catalog::CatalogBook& book, catalog::CatalogNode& entry,
                                CatalogLinkMode mode, const CatalogLinkSettings& settings);

// "生成所有空目录的子目录链接": mode 1 for the first child of every entry that has children
// and no content. Returns how many pages were stored; stops at the first failure.
struct AllLinksOutcome {
    Status status;
    std::size_t stored = 0;
};
AllLinksOutcome createAllEmptyParentLinks(catalog::CatalogBook& book,
                                          const CatalogLinkSettings& settings);

} // namespace qk::view
