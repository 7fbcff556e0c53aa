#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "catalog/catalog_book.h"
#include "catalog/editing/edit_result.h"

// Adding an entry to the catalog (`myaddml`, and `myaddmlall` for batch import): the catalog
// side of it. Saving the content into the new entry's data file is the content store's job;
// the result says which content the caller saves.
namespace qk::catalog {

// The file word that asks for an empty entry (rich text, no data file).
inline constexpr std::string_view kNoFileWord = "nodlfiles";

// GBK text -> entry name. The real rules (`getmlstr`, `getmlstr1`) live with the text
// conversions; the catalog receives them so it does not depend on the viewer library.
using NameRule = std::function<std::string(std::string_view)>;

enum class AddMode { after = 1, child = 2, before = 3 };

// What the caller puts into the new entry.
enum class NewContent {
    takeFile,      // save `contentFile` into the entry (a link when the link kind is 1)
    emptyEntry,    // "nodlfiles": nothing to save, kind 0, data length 0
    editorContent, // save the editor's content (an empty page is shown afterwards)
};

struct AddRequest {
    AddMode mode = AddMode::after;
    CatalogNode* selected = nullptr; // the selected entry; nullptr = none
    std::string file;                // GBK path of a file to take as content, or kNoFileWord
    std::string name;                // given name (GBK); empty = derive it
    bool richTextShown = false;      // the rich-text editor is the shown view
    std::string editorText;          // its plain text (GBK), for the name
    std::string templateFile;        // existing "mlmodefile" template (GBK path), or empty
};

struct AddSettings {
    std::string creator;                  // login name (GBK)
    std::uint8_t defaultIcon = 0;         // book default display icon as stored (n or n + 9)
    std::uint8_t defaultSelectedIcon = 0; // same for the selected icon; 0 = none set
    double now = 0;                       // creation time; 0 = the clock
    NameRule nameRule;                    // `getmlstr`; unset: trimmed first line, 250 bytes
    NameRule fileNameRule;                // `getmlstr1`; unset: file name without extension
};

struct AddResult : EditResult {
    NewContent content = NewContent::editorContent;
    std::string contentFile;     // for takeFile (GBK)
    bool editorModified = false; // kind 0: the editor's (empty) content is marked modified
};

// The refusal of a full catalog, or an empty result when `adding` more entries fit.
EditResult checkEntryLimit(const CatalogTree& tree, std::size_t adding = 1);

// `myaddml(mode, file, name)`: inserts the entry (with no entries: as the first top-level
// entry, whatever the mode), creates its record, names it ("未命名" becomes "目录" + the new
// entry count), derives its image and marks the catalog changed. The UI then selects the node
// and starts editing its name.
AddResult myaddml(CatalogBook& book, const AddRequest& request, const AddSettings& settings);

// The first line of a text that is not blank (GBK; CR, LF and CR LF end lines).
std::string firstNonBlankLine(std::string_view text);

// The name an entry gets when nothing better is known: CR and LF removed, trimmed.
std::string cleanEntryName(std::string_view name);

} // namespace qk::catalog
