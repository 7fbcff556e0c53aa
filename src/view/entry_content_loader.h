#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "catalog/catalog_tree.h"
#include "shell/status.h"
#include "store/entry_save.h"
#include "packing/pack_keys.h"
#include "view/display_dispatcher.h"

// `getwebdatafile` (mode 10) for a local book: unpacks the entry's data file into its working
// file in the temporary content folder (an existing working file is reused, only the header
// and save time are read again).
namespace qk::view {

struct ContentFolders {
    std::filesystem::path working;  // the book's working folder (entry data files)
    std::filesystem::path tempData; // temp data folder; the book's subfolder holds working files
    std::string bookIdGbk;
    bool readerMode = false;
    pack::Keys keys = pack::kDefaultBookKeys;
    // An online book: fetches (downloads, pays for) the entry's data file in place of the
    // working folder's. An ok status without a file: nothing to show (the reader declined).
    std::function<Status(int index, std::filesystem::path& dataFile)> fetchDataFile;
};

class EntryContentLoader : public view::ContentSource {
public:
    EntryContentLoader(const catalog::CatalogTree*& tree, store::CurrentEntry& current)
        : tree_(tree), current_(current) {}

    void setFolders(ContentFolders f) { folders_ = std::move(f); }
    const ContentFolders& folders() const { return folders_; }

    view::EntryContent getwebdatafile(int index) override;

    // Why the last request gave no file although the entry has content (UTF-8, empty when it
    // did not fail).
    const std::string& lastError() const { return error_; }

private:
    const catalog::CatalogTree*& tree_;
    store::CurrentEntry& current_;
    ContentFolders folders_;
    std::string error_;
};

} // namespace qk::view
