#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_book.h"
#include "shell/status.h"

// Storing a file as an entry's content: the one path that the importer, `qkb add`, a new entry
// of the desktop program, the property panel's links and the text-to-page conversion take.
// A page (".htm", ".html", ...) is localised into a scratch copy named after the entry, so its
// pictures travel with it under the entry's name; any other file is stored as it is, with the
// kind its extension gives. The file itself is only read.
namespace qk::import {

struct ContentPlaces {
    std::filesystem::path working;  // the book's working folder (entry data files)
    std::filesystem::path tempWork; // scratch copies of pages ("tmp/lc"), removed after
    std::filesystem::path tempData; // the book's subfolder holds the working files shown
    std::string bookIdGbk;          // names that subfolder
    std::string userNameGbk;        // appended to web addresses
    // Pages are localised unless the caller says otherwise ("不进行链接处理"); without a
    // scratch folder a page is stored with the folder it arrived with.
    bool localisePages = true;
    std::filesystem::path backgroundPicture; // a page's background picture, localised too
    double now = 0;                          // the clock of the record's times; 0 = real clock
    // Set by a caller that stores many pages (an import): the emptied scratch resource folder
    // of one page is kept here and becomes the next page's, since removing a folder costs
    // milliseconds on some file systems. The caller removes it at the end. Empty: each page's
    // scratch folder is removed with it.
    std::filesystem::path spareFolder;
};

struct StoredContent {
    Status status;
    bool tooLarge = false; // a text above the store's limit
    std::string pageTitle; // a localised page's title (GBK), empty when it has none
    std::size_t refusedReferences = 0;
    std::vector<std::string> warnings; // for the error log (UTF-8)
    bool ok() const { return status.ok() && !tooLarge; }
};

bool isPageFile(const std::filesystem::path& file);

// Stores `file` as the content of `node`: the record (kind, length, times) and the catalog's
// change flags follow, and the entry's old working file is dropped so the next display
// unpacks what was stored.
StoredContent storeFileAsContent(catalog::CatalogBook& book, catalog::CatalogNode* node,
                                 const std::filesystem::path& file, const ContentPlaces& places);

// `savelinkdata1`: the redirect page of a direct web address becomes the entry's content.
Status storeWebAddress(catalog::CatalogBook& book, catalog::CatalogNode* node,
                       std::string_view addressGbk, const ContentPlaces& places);

// A linked outside file (record byte 163 = 1): the file is stored as the content, so the entry
// shows it here, and "<data file>.out" names it, so publishing sends the outside file as it
// is then. The record's modification time is the link file's, which is what ties them.
Status storeLinkedFile(catalog::CatalogBook& book, catalog::CatalogNode* node,
                       std::string_view pathGbk, const ContentPlaces& places);

// The link file of an entry's data file, and the outside file it names (GBK, empty: none).
std::filesystem::path linkFileOf(const std::filesystem::path& dataFile);
std::string linkedFileOf(const std::filesystem::path& working, const catalog::EntryRecord& record);

// Removes the entry's working file for its present kind, so the next display unpacks the
// content just stored instead of reusing an older copy.
void dropWorkingFile(const ContentPlaces& places, const catalog::EntryRecord& record);

} // namespace qk::import
