#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/editing/add_entry.h"

// Batch import: every imported file becomes one new entry whose content is the file itself; a
// folder becomes a subtree of entries mirroring it. The importer never prompts: progress goes to
// a callback (the UI keeps its window responsive there), a cancel flag ends the walk after the
// current file, and what went wrong is returned and listed in the import error list.
namespace qk::import {

// The import error list: the lines "导入文件出错:" + file, GBK, CR LF, appended. The old program
// wrote "c:\dldata.txt"; here it is this file in the home folder.
inline constexpr const char* kImportLogName = "dldata.txt";
std::filesystem::path importLogFile(const std::filesystem::path& home);

struct ImportSettings {
    std::filesystem::path workingFolder; // the book's working folder (entry data files)
    std::filesystem::path tempWork;      // scratch copies go to tempWork/tmp, removed by finish()
    std::filesystem::path tempData;      // the book's working copies (not copied over by pages)
    std::filesystem::path importLog;     // the import error list (importLogFile(home))
    catalog::AddSettings add;            // creator, icons, clock (name rules are set here)
    bool noLinkProcessing = false; // "不对网页文件进行链接处理": pages stored as they are
    bool pageNameFromFile = false;    // setting 43: pages named after the file, not the title
    bool textFirstLineAsName = false; // setting 44: ".txt" files named by their first line
    std::filesystem::path backgroundPicture; // the book's "qkbkimage.*", never copied into pages
};

// "43.导入的网页取文件名为目录名": whether the book's display settings record names imported
// pages after their file instead of their title. On when the book has no usable record.
bool pagesNamedAfterFile(const std::filesystem::path& bookFolder);
// "44.导入文本文档取第一行为标题": whether imported ".txt" files take their first non-blank line
// as the entry's name.
bool textsNamedByFirstLine(const std::filesystem::path& bookFolder);

struct ImportProgress {
    std::size_t added = 0;                         // entries added so far (folders included)
    std::size_t failed = 0;                        // files the store could not take
    const catalog::CatalogNode* current = nullptr; // the entry being added after
    std::filesystem::path file;                    // the file being imported (empty for a folder)
    bool folderImport = false;
};
using ProgressFn = std::function<void(const ImportProgress&)>;

struct ImportOutcome {
    std::size_t added = 0;
    std::size_t failed = 0;
    std::size_t skippedLoops = 0;      // linked folders that lead back into the walk
    std::size_t refusedReferences = 0; // page references left alone (outside the page folder)
    bool cancelled = false;
    bool catalogFull = false;
    std::string message;                  // UTF-8: the full-catalog message when it stopped
    std::vector<std::string> errors;      // UTF-8, one per failed file, for the error log
    catalog::CatalogNode* last = nullptr; // the entry added last at the top of the import
};

// Result codes of walking a folder (`dlfiles`).
enum WalkResult : int {
    kWalkNotEntered = 0, // the folder could not be read: its entry stays empty
    kWalkAdded = 1,      // something was added inside
    kWalkEmpty = 2,      // nothing was added inside
    kWalkStop = 10,      // the catalog is full: stop
};

// What the caption of the progress panel says (UTF-8): "文件：" + name for the file import,
// " " + index + " " + name for the folder import.
std::string fileCaption(const std::filesystem::path& file);
std::string folderCaption(std::size_t currentIndex, const std::filesystem::path& file);
inline constexpr const char* kWorkingCaption = "正在处理...";

class Importer {
public:
    Importer(catalog::CatalogBook& book, ImportSettings settings);
    ~Importer();
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    void setProgress(ProgressFn fn) { progress_ = std::move(fn); }
    // Checked before every file and folder; set from the UI's "取消".
    void setCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

    // `allputfiletodata`: one entry per file, in sorted path order. The first goes where
    // `placement` says relative to `current` (nullptr: an empty catalog's top level); every
    // further file follows the one added before it.
    ImportOutcome importFiles(std::vector<std::filesystem::path> files, catalog::AddMode placement,
                              catalog::CatalogNode* current);
    // The same in the order given (the drop window's queue, pages last).
    ImportOutcome importQueue(const std::vector<std::filesystem::path>& files,
                              catalog::AddMode placement, catalog::CatalogNode* current);

    // The folder import (`Button28Click` core): `dlfiles(folder, placement, folder name,
    // type list)` from `current`.
    ImportOutcome importFolder(const std::filesystem::path& folder, catalog::AddMode placement,
                               catalog::CatalogNode* current, std::string_view typeList);

    // `myaddmlall`: adds one entry relative to `anchor`: an empty one for `file` ==
    // kNoFileWord, else one holding the file. nullptr when the catalog is full (message in
    // `fullMessage`). A file the store cannot take leaves its entry empty and is listed.
    catalog::CatalogNode* myaddmlall(catalog::AddMode placement, const std::filesystem::path& file,
                                     catalog::CatalogNode* anchor, std::string_view nameGbk,
                                     bool emptyEntry = false);

    // `dlfiles`: walks `folder` below an entry named `nameGbk`; `current` follows the walk.
    int dlfiles(const std::filesystem::path& folder, catalog::AddMode placement,
                std::string_view nameGbk, std::string_view typeList,
                catalog::CatalogNode*& current);

    // Removes the scratch folder tempWork/tmp (the end of every import).
    void finish();

    const ImportOutcome& totals() const { return totals_; }

private:
    bool cancelled() const;
    void report(const std::filesystem::path& file, bool folderImport,
                const catalog::CatalogNode* current);
    bool storeFile(catalog::CatalogNode* node, const std::filesystem::path& file);
    int walk(const std::filesystem::path& folder, catalog::AddMode placement,
             std::string_view nameGbk, std::string_view typeList, catalog::CatalogNode*& current,
             std::vector<std::pair<unsigned long, unsigned long>>& stack);

    catalog::CatalogBook& book_;
    ImportSettings settings_;
    ProgressFn progress_;
    const std::atomic<bool>* cancel_ = nullptr;
    ImportOutcome totals_;
};

} // namespace qk::import
