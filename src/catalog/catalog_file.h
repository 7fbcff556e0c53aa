#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/book_header.h"
#include "catalog/catalog_book.h"
#include "catalog/catalog_tree.h"
#include "packing/pack_keys.h"
#include "shell/status.h"

// The catalog file "mltreefile" + number: format byte 2, the catalog time (double), then the
// packed stream (keyed variant) of the inner image: int32 196, the book header, the packed tree
// text, the records in tree order, and, when the recycle bin is not empty, its packed tree text
// and records. The bookmark file "sq" + book id has the same form without the recycle bin.
namespace qk::catalog {

inline constexpr std::uint8_t kCatalogFormat = 2;
inline constexpr std::size_t kCatalogPrefixSize = 9; // format byte + catalog time
// First bytes above this are not catalog files at all and are rejected silently.
inline constexpr std::uint8_t kNotACatalogAbove = 50;
// Saving backs up only catalog files longer than this.
inline constexpr std::uintmax_t kBackupMinSize = 100;

// Messages of the catalog file (UTF-8; shown with the notice caption).
inline constexpr const char* kMsgNeedsUpgrade = "请进行升级后再打开该数据文件!";
inline constexpr const char* kMsgProgramTooOld =
    "该软件的版本太旧，无法加载新数据，请进行更新后再使用!";

// "mltreefile" + number; "0" or empty means no number.
std::string catalogFileName(std::string_view catalogNumber);

// ---- The inner image -------------------------------------------------------------------

// Builds the inner image of `tree` (and of `bin` when given and not empty). Fills the header's
// counts, lengths, record size and upload prefix; other header bytes are carried unchanged.
std::string composeInnerImage(BookHeader& header, const CatalogTree& tree, const CatalogTree* bin,
                              std::int32_t uploadPrefix, const pack::Scheme& scheme);

// The whole catalog file: format byte 2, `time`, packed inner image.
std::string composeCatalogFile(std::string_view innerImage, double time,
                               const pack::Scheme& scheme);

// Result of reading a catalog file. code: 1 loaded, 0 not a catalog file / newer / unreadable,
// -1 damaged (unpacking failed or the inner image is inconsistent): the caller renames it
// with "err".
struct LoadResult {
    int code = 0;
    std::string message;      // for the user or the log; empty for the silent rejection
    bool quitProgram = false; // records larger than this program knows: the program ends
};

// A catalog file parsed into free-standing trees (the fuzzing and tool entry point).
struct ParsedCatalog {
    std::uint8_t format = 0;
    double time = 0;
    BookHeader header;
    CatalogTree tree;
    CatalogTree bin;
};

struct ParseOptions {
    bool readRecycleBin = true;
    // Applied to every record while loading (index below it: record byte 157 = 1).
    bool applyUploadPrefix = true;
};

// Checks the format byte, unpacks and parses. Never trusts a length or count from the file.
LoadResult parseCatalogFile(std::string_view fileBytes, const pack::Scheme& scheme,
                            ParsedCatalog& out, const ParseOptions& options = {});

// Unpacks the stream after byte 9 (for `qkb inner`); errors as LoadResult codes.
LoadResult unpackInnerImage(std::string_view fileBytes, const pack::Scheme& scheme,
                            std::string& inner);

// ---- Book-level routines -----------------------------------------------------------------

struct CatalogLocation {
    std::filesystem::path workingFolder;
    std::filesystem::path backupFolder;
    std::string catalogNumber = "0"; // "filebh" of the book's "wssetini"
    double now = 0;                  // the clock for the backup month; 0 = the real clock
};

// Saves the open book's catalog (see the algorithm in the source). Does nothing unless the
// catalog is marked changed or `uploadPrefix` is non-zero. `written` gets the length of the
// packed stream after byte 9 (0 when nothing was saved). On failure the previous catalog file
// is untouched and the book stays marked changed.
Status savemldata(CatalogBook& book, const CatalogLocation& where, std::int32_t uploadPrefix,
                  std::uint64_t* written = nullptr);

// A catalog save in two halves, so that packing and writing can run off the thread that owns
// the book: take() copies what is to be saved (on the book's thread), write() packs and writes
// it (any thread), finish() records the save in the book (on its thread again), leaving the
// book marked changed when it was edited meanwhile.
struct CatalogSave {
    std::filesystem::path file;
    std::filesystem::path backup; // the monthly backup to make first; empty: none due
    std::string inner;            // the inner image
    BookHeader header;
    double time = 0;
    pack::Keys keys;
    std::uint64_t changes = 0; // the book's edit count when taken
    std::uint64_t written = 0;

    // Nothing to save: nullopt.
    static std::optional<CatalogSave> take(const CatalogBook& book, const CatalogLocation& where);
    Status write();
    void finish(CatalogBook& book) const;
};

// Saves the bookmark tree in the catalog form; deletes the file when the tree is empty.
Status savesqmldata(CatalogBook& book, const std::filesystem::path& file);

// Loads a catalog file into `target` (the book's tree, or its bookmark tree). Returns 1, 0 or
// -1 as LoadResult::code. For the book's tree: the header becomes the book header, the catalog
// time the book's, and outside reader mode the recycle bin is loaded. In reader mode a
// catalog whose number is not the start number is joined under the last top-level entry,
// descending header +165 levels through last children.
LoadResult iniloadtree(CatalogBook& book, const std::filesystem::path& file, CatalogTree& target,
                       int catalogNumber);

// Moves a catalog that failed to load to its name + "err", replacing an older one; the data is
// kept for recovery, never deleted.
Status renameBadCatalog(const std::filesystem::path& file);

} // namespace qk::catalog
