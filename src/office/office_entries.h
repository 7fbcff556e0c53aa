#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalog/catalog_book.h"
#include "import/entry_content.h"
#include "office/office_program.h"
#include "shell/status.h"

// What the "新建" and "转换" commands do to a book, for the window and `qkb` alike: Word
// entries become pages (with their pictures and search text) or rich text, pages become rich
// text, and blank Word and Excel documents become new entries.
namespace qk::office {

struct OfficePlaces {
    import::ContentPlaces content; // where stored content goes
    std::filesystem::path scratch; // private folder of this run: documents written out
    double now = 0;                // the clock of the records; 0 = real clock
};

// Kinds the Word conversions take ("当前word->..."): Word 97 and later Word documents.
bool isWordKind(int kind);

// The entry's main file (its content, unpacked) written to `target`.
Status writeEntryContent(const catalog::CatalogBook& book, const catalog::CatalogNode& node,
                         const std::filesystem::path& working, const std::filesystem::path& target);

// `wordtotxt2`'s storing half: `page` (a GBK page with its pictures beside it) becomes the
// entry's content of kind 10, and its visible text the entry's search text.
Status storePage(catalog::CatalogBook& book, catalog::CatalogNode& node,
                 const std::filesystem::path& page, const OfficePlaces& places);
// A text becomes the entry's content as rich text (kind 0).
Status storeText(catalog::CatalogBook& book, catalog::CatalogNode& node, std::string_view textGbk,
                 const OfficePlaces& places);

enum class Target { Page, Text };
// One entry converted as the window's commands do: a Word entry to a page or to text, a page
// (kinds 1 and 10) to text. Refusals carry the window's messages (GBK).
Status convertEntry(catalog::CatalogBook& book, std::size_t index, Target target,
                    const OfficeProgram& office, const OfficePlaces& places);

// Refusal texts (GBK) of the conversions.
inline constexpr const char* kOutsideLinkRefused = "外部链接文件不能进行转换!";
inline constexpr const char* kNotWordRefused = "打开的是word文档才能进行该项转换!";
inline constexpr const char* kNotPageRefused = "打开的是网页才能进行该项转换!";

// The blank templates "neww.doc" and "newe.xls" in `folder`, made with LibreOffice once.
Status blankTemplate(const OfficeProgram& office, const std::filesystem::path& folder, bool excel,
                     std::filesystem::path& out);

// A new Word or Excel entry after `after` (nullptr: after the last top-level entry) holding a
// copy of the blank template, named after "tmp" + `number` as the window names it. The new
// node, or nullptr with `status` set.
catalog::CatalogNode* addBlankDocument(catalog::CatalogBook& book, catalog::CatalogNode* after,
                                       const std::filesystem::path& blank, int number,
                                       const OfficePlaces& places, const std::string& creatorGbk,
                                       Status& status);

} // namespace qk::office
