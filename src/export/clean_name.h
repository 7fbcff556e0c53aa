#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

// Entry names made fit to be file names and menu texts.
namespace qk::exports {

// `cltreetxt`: CR and LF removed, blanks trimmed, a lead byte left alone at the end dropped,
// every ' " / \ * : ? < > | and every "-->" removed. GBK-aware: a trail byte that happens to
// be '\' or '|' belongs to its character and stays.
std::string cltreetxt(std::string_view nameGbk);

// The cleaned name, or the entry index as text when nothing is left of the name: a file
// named "" or ".htm" would be lost or hidden.
std::string cleanedNameOr(std::string_view nameGbk, std::size_t index);

// The file names one export has given out. Two entries whose names clean to the same text (or
// differ only in case) would write one file over the other; the later one gets its entry index
// appended instead.
class NameClaims {
public:
    // `scope` is the folder the name lives in; `name` is without extension.
    std::string claim(std::string_view scope, std::string name, std::size_t index);

private:
    std::unordered_set<std::string> taken_;
};

} // namespace qk::exports
