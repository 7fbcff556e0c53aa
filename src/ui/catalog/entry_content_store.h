#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "catalog/catalog_book.h"
#include "shell/status.h"

// Content that the catalog side puts into an entry's data file: the file or template of a new
// entry, and the link data the property panel sets (a direct web address, a linked outside
// file). The views are not involved; the caller shows the entry again afterwards.
namespace qk::ui {

struct EntryStoreFolders {
    std::filesystem::path working;  // the book's working folder (entry data files)
    std::filesystem::path tempData; // the temp data folder; the book's subfolder holds
                                    // working files
    std::string bookIdGbk;
    std::string userNameGbk;        // appended to web addresses
    std::filesystem::path tempWork; // scratch copies of pages (tempWork/tmp, removed after)
};

// Saves `file` (a page with its ".files" or "_files" folder, a picture, a document ...) as the
// content of `node`; the kind follows the file's extension. A page is first localised into a
// scratch copy named after the entry, as an import does, so its pictures travel with it under
// the entry's name. The file itself is only read.
Status storeFileInEntry(catalog::CatalogBook& book, catalog::CatalogNode* node,
                        const std::filesystem::path& file, const EntryStoreFolders& folders);

// `savelinkdata1`: the redirect page of a direct web address becomes the entry's content.
Status storeWebAddress(catalog::CatalogBook& book, catalog::CatalogNode* node,
                       std::string_view addressGbk, const EntryStoreFolders& folders);

// A linked outside file (record byte 163 = 1): the file is stored as the content, so the entry
// shows it here, and "<data file>.out" names it, so publishing sends the outside file as it
// is then. The record's modification time is the link file's, which is what ties them.
Status storeLinkedFile(catalog::CatalogBook& book, catalog::CatalogNode* node,
                       std::string_view pathGbk, const EntryStoreFolders& folders);

// The link file of an entry's data file, and the outside file it names (GBK, empty: none).
std::filesystem::path linkFileOf(const std::filesystem::path& dataFile);
std::string linkedFileOf(const std::filesystem::path& working, const catalog::EntryRecord& record);

// Removes the entry's working file for its present kind, so the next display unpacks the
// content just stored instead of reusing an older copy.
void dropWorkingFile(const EntryStoreFolders& folders, const catalog::EntryRecord& record);

} // namespace qk::ui
