#include "catalog/tree_text.h"

#include <algorithm>
#include <vector>

namespace qk::catalog {

namespace {

// A name must stay one line at its own level, or every later record would be attached to the
// wrong node: line breaks become spaces and leading tabs are dropped.
void appendName(std::string& out, const std::string& name) {
    if (name.find_first_of("\r\n") == std::string::npos && (name.empty() || name[0] != '\t')) {
        out += name;
        return;
    }
    std::size_t start = name.find_first_not_of('\t');
    if (start == std::string::npos) return;
    for (std::size_t i = start; i < name.size(); ++i)
        out += (name[i] == '\r' || name[i] == '\n') ? ' ' : name[i];
}

} // namespace

std::string writeTreeText(const CatalogTree& tree) {
    const auto& order = tree.order();
    std::string out;
    std::size_t total = 0;
    for (const CatalogNode* n : order)
        total += n->name().size() + 8;
    out.reserve(total);
    // Levels are tracked through the walk instead of climbing parents for every node.
    std::vector<const CatalogNode*> path;
    for (const CatalogNode* n : order) {
        while (!path.empty() && path.back() != n->parent())
            path.pop_back();
        out.append(path.size(), '\t');
        appendName(out, n->name());
        out += "\r\n";
        path.push_back(n);
    }
    return out;
}

namespace {

template <typename Fn> void forEachLine(std::string_view text, Fn&& fn) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            fn(text.substr(pos));
            return;
        }
        fn(text.substr(pos, end - pos));
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
}

} // namespace

std::size_t countTreeTextLines(std::string_view text) {
    std::size_t n = 0;
    forEachLine(text, [&](std::string_view) { ++n; });
    return n;
}

void readTreeText(std::string_view text, CatalogTree& tree) {
    tree.clear();
    // path[i] = the last node seen at level i.
    std::vector<CatalogNode*> path;
    forEachLine(text, [&](std::string_view line) {
        std::size_t tabs = 0;
        while (tabs < line.size() && line[tabs] == '\t')
            ++tabs;
        std::size_t level = std::min(tabs, path.size());
        path.resize(level);
        CatalogNode* parent = level == 0 ? nullptr : path[level - 1];
        path.push_back(tree.appendBulk(parent, std::string(line.substr(tabs))));
    });
    tree.finishBulk();
}

} // namespace qk::catalog
