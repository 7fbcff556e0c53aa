#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/editing/add_entry.h"
#include "packing/pack_keys.h"
#include "search/wildcard.h"
#include "shell/status.h"

// Cutting a long document (a diary, a collection of notices) into entries at every line that
// matches a feature pattern. Each piece runs from a matching line to the line before the next
// one; the lines before the first match open the first piece. Every piece becomes a rich-text
// entry inserted before the selected entry, which it then becomes, so the pieces stand in the
// catalog in reverse order of the document. Texts are GBK.
namespace qk::search {

inline constexpr std::string_view kDefaultSplitPattern = "\xC4\xEA*\xD4\xC2*\xC8\xD5*\xD6\xDC";
inline constexpr const char* kNoSourceText = "源文件不存在，请先选择源文件!";
inline constexpr const char* kWordConvertText = "word转换成文本异常5，请先转换成文本再进行处理!";

// The lines of a text: CR LF, LF and CR end lines; a final line ending adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

// The pieces in document order, each its lines joined with CR LF. The last piece is kept
// however short it is, so the end of the document is never lost; a piece of blank lines only
// holds nothing and is left out.
std::vector<std::string> splitPieces(const std::vector<std::string>& lines,
                                     const WildcardPattern& pattern);

struct SplitPlaces {
    std::filesystem::path working; // the book's working folder
    std::filesystem::path scratch; // private scratch folder for the text being saved
    catalog::AddSettings settings;
    double now = 0; // 0: the clock
};

struct SplitResult {
    Status status;
    std::vector<catalog::CatalogNode*> added; // in the order they were added
};

// Adds each piece as a rich-text entry before `selected` (nullptr: at the top), each new
// entry becoming the one the next goes before. Stops at the catalog's limit or the first
// failure; what was added stays.
SplitResult addPieces(catalog::CatalogBook& book, catalog::CatalogNode* selected,
                      const std::vector<std::string>& pieces, const SplitPlaces& places);

} // namespace qk::search
