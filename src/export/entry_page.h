#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "export/export_book.h"

// An entry's page for the exports (`getwzfile` on an export book).
namespace qk::exports {

// The extension an exported entry's page carries: the kind's, ".htm" for rich text (it is
// converted); "" for kinds without one.
std::string pageExtension(int kind);

// Writes the page of entry `index` as `folder` / `baseName` + its extension; rich text becomes
// a page. Returns the page written, empty when the entry gives none (no content, left out for
// the reader, or a missing data file).
std::filesystem::path exportEntryPage(const ExportBook& book, std::size_t index,
                                      const std::filesystem::path& folder,
                                      std::string_view baseNameGbk);

// The same, but a page (".htm") whose text the caller changes anyway comes back in memory,
// not yet written, when the book can read it so.
struct EntryPage {
    std::filesystem::path path;
    std::optional<std::string> text; // set: `path` is still to be written with it
};
EntryPage exportEntryPageText(const ExportBook& book, std::size_t index,
                              const std::filesystem::path& folder, std::string_view baseNameGbk);

// True when the path names a page the page steps work on (its name holds ".htm").
bool isHtmPage(const std::filesystem::path& page);

} // namespace qk::exports
