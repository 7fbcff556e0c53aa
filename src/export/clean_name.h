#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Entry names made fit to be file names and menu texts.
namespace qk::exports {

// `cltreetxt`: CR and LF removed, blanks trimmed, a lead byte left alone at the end dropped,
// every ' " / \ * : ? < > | and every "-->" removed. GBK-aware: a trail byte that happens to
// be '\' or '|' belongs to its character and stays.
std::string cltreetxt(std::string_view nameGbk);

// The cleaned name, or the entry index as text when nothing is left of the name: a file
// named "" or ".htm" would be lost or hidden.
std::string cleanedNameOr(std::string_view nameGbk, std::size_t index);

} // namespace qk::exports
