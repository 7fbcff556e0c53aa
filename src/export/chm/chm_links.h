#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Internal links ("http://ml-" + entry id, navigation word or entry name) turned into the
// addresses of the exported pages (`setlink`).
namespace qk::exports {

// Where each entry's page went, by catalog index.
struct LinkTargets {
    std::vector<std::string> ids;   // entry ids (GBK, any case)
    std::vector<std::string> names; // entry names (GBK)
    std::vector<std::string> pages; // the address of each entry's page ("" when none)
    std::string homePage;           // "index.htm" when the home page is written, else ""
};

struct LinkRewrite {
    std::string text;
    int links = 0; // internal links found (the page is saved only when there was one)
};

// Rewrites every internal link of `page`, the page of entry `index`.
LinkRewrite setlink(std::string_view page, std::size_t index, const LinkTargets& targets);

// The address one link target stands for (the part after "http://ml-", "%7b"/"%7d" decoded).
std::string linkAddress(std::string_view target, std::size_t index, const LinkTargets& targets);

} // namespace qk::exports
