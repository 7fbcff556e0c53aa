#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "catalog/catalog_book.h"
#include "shell/status.h"
#include "view/page/reading_scripts.h"

// What every export reads of a book: its catalog, its title and author, the page settings the
// page pipeline applies, and a way to get an entry's main file. The desktop program and qkb
// build it the same way (localExportBook); reader mode builds its own fetch and filter.
namespace qk::exports {

struct PageSettings {
    std::filesystem::path templatePath;      // "htmlmodel.htm"; used when it exists
    std::filesystem::path backgroundPicture; // the book's page background; empty: none
    std::filesystem::path snippetFolder;     // "inifile": htmlset1..3, when present
    int transitionMode = 0;                  // 0 none, 1 pictures, 2 pages, 3 both
    int transitionNumber = 50;
    view::ReadingScriptOptions scripts;
    bool fixedBackground = false;
    // Display settings byte 1100: pages (and site folders) named after the cleaned entry names.
    bool nameAfterEntries = false;
};

// Unpacks the main file of entry `index` to `target` (its resource folder beside it); false
// when the entry has nothing to give.
using MainFileFetch = std::function<bool(std::size_t index, const std::filesystem::path& target)>;

// The main file of entry `index` in memory (its resource folder unpacked beside `target`);
// nullopt when the entry has nothing to give.
using MainFileRead = std::function<std::optional<std::string>(std::size_t index,
                                                              const std::filesystem::path& target)>;

struct ExportBook {
    const catalog::CatalogTree* tree = nullptr;
    std::string titleGbk;  // the book name; the site's and the help file's title
    std::string authorGbk; // EPUB creator; empty: none
    std::string bookGuid;  // "{...}"; EPUB identifier; empty: made from the title
    PageSettings pages;
    MainFileFetch fetch;
    MainFileRead read; // optional: pages changed before they are written are read with it
    // Reader mode: an entry the reader may not read (or must pay for) is left out; unset:
    // every entry may be exported.
    std::function<bool(std::size_t index)> mayExport;
    bool readerMode = false;

    bool exportable(std::size_t index) const { return !mayExport || mayExport(index); }
};

// An author's book folder with its catalog loaded: the title is the book name of the start
// settings (else the folder's name), the template and background picture are the book's,
// the fetch unpacks the entry data files with the catalog's keys. `snippetFolder` is the
// program's temporary "inifile" folder (empty: no snippets).
ExportBook localExportBook(const std::filesystem::path& bookFolder,
                           const catalog::CatalogBook& book,
                           const std::filesystem::path& snippetFolder = {});

// The progress and failure lines of a long export; the UI shows them, qkb prints them.
struct ExportReport {
    std::function<void(const std::string& lineGbk)> progress;
    std::function<void(const std::string& lineGbk)> failure;
    std::function<bool()> cancelled;

    void say(const std::string& line) const {
        if (progress) progress(line);
    }
    void fail(const std::string& line) const {
        if (failure) failure(line);
    }
    bool stop() const { return cancelled && cancelled(); }
};

} // namespace qk::exports
