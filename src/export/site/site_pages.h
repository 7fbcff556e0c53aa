#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The texts of a catalog web site: the frame page, the catalog tree page with its menu array,
// and where each entry's page goes (GBK texts, CR LF line breaks).
namespace qk::exports {

struct MenuItem {
    int level = 0;
    std::string nameGbk; // cleaned entry name
    std::string address; // page address inside the site, "/" separated
};

// The menu array text: "var menu =[\r\n" + nested items + "];".
std::string menuArrayText(const std::vector<MenuItem>& items);

// "index.htm": the two frames, the catalog tree and the first page.
std::string frameIndexText(std::string_view titleGbk, std::string_view firstPage);
// "menu.htm": the tree page drawing `menuArray` with drawTree.
std::string menuPageText(std::string_view titleGbk, std::string_view menuArray);

// Page placement (`createmenu`): folders follow the catalog's child runs. Every entry is
// placed in catalog order; the first entry one level deeper than its predecessor opens a
// folder for that level named after that child (its index, or its cleaned name), which the
// rest of the run shares; going back up closes the deeper folders.
class PagePlacement {
public:
    // `root` is the site's page folder ("bookpath").
    explicit PagePlacement(std::string root);
    // The folder (relative to the site, "/" separated) of the next entry at `level`, named
    // `folderName` if it opens a new one.
    const std::string& place(int level, std::string_view folderName);
    // Levels below the root of the entry placed last (0 for a top-level entry).
    int depth() const { return static_cast<int>(folders_.size()) - 1; }

private:
    std::vector<std::string> folders_;
    int previousLevel_ = -1;
};

} // namespace qk::exports
