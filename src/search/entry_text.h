#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "packing/pack_keys.h"
#include "shell/status.h"

// The plain text of an entry's content, as the full-text search and `qkb text` read it: rich
// text through the RTF reader, a page through its visible text, plain text as stored (UTF-8
// plain text is taken as such). Everything happens in memory: no unpacked copy is left on disk.
namespace qk::search {

// Kinds whose content is text the search reads from the data file itself.
bool isTextKind(int kind);
// Kinds whose full text comes from their search text file ("~s"): pages, and the documents
// that the index commands turn into text.
bool isIndexedKind(int kind);
// Of those, the documents that need a converter (LibreOffice) to give text.
bool isDocumentKind(int kind);

// The main file of an entry data file (the first file item), unpacked; nothing when the entry
// has no content. `name` gets its stored name (GBK).
Status readMainFile(const std::filesystem::path& dataFile, const pack::Keys& keys,
                    std::string& bytes, std::string* name = nullptr);

// Content bytes of a text kind or a page as plain GBK text (CR LF between lines).
std::string plainTextOf(int kind, std::string_view content);

// The visible text of a page: the body's texts, frames left out.
std::string pageText(std::string_view page);

} // namespace qk::search
