#pragma once

#include <string>
#include <string_view>

#include "catalog/catalog_tree.h"

// The tree's text form: one line per node in tree order, the GBK name preceded by one tab per
// level, lines ended by CR LF. Records are not part of it; they are attached by position.
namespace qk::catalog {

std::string writeTreeText(const CatalogTree& tree);

// Replaces the tree's nodes with those of the text; every node gets an empty record.
// Lines may end in CR LF, LF or CR; a final line without an ending counts. A line indented
// deeper than one level below the previous line is taken as that line's child, so any text
// gives a tree.
void readTreeText(std::string_view text, CatalogTree& tree);

// Number of nodes the text describes (lines), without building them.
std::size_t countTreeTextLines(std::string_view text);

} // namespace qk::catalog
