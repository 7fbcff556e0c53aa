#pragma once

#include <array>
#include <string_view>

// The reference kinds a page is localised for, in the order the passes run. Each pass keeps the
// names it put into the resource folder in its own list file there, so a later localisation can
// remove what the page no longer uses.
namespace qk::import::localise {

struct ResourcePass {
    std::string_view marker;   // searched in the lower-cased page text
    std::string_view listFile; // list file inside the resource folder
    int separatorMode;         // 0 writes "\" into rewritten references, 1 writes "/"
};

inline constexpr std::array<ResourcePass, 8> kResourcePasses{{
    {" src=", "qkimagelist.txt", 0},
    {"\"movie\" value=", "qkmovielist.txt", 0},
    {"movie value=", "qkmovielist1.txt", 0},
    {"\"src\" value=", "qkimagelist1.txt", 0},
    {"src value=", "qkimagelist2.txt", 0},
    {"background=", "qkbackimglist.txt", 0},
    {" href=", "qklinklist.txt", 0},
    {"/*url*/", "qkloadlist.txt", 1},
}};

// Extra picture list some page savers leave; merged into the first list before the passes.
inline constexpr std::string_view kExtraImageList = "qkimagelist3.txt";

// True for the names of the list files (they are never pruned as resources).
constexpr bool isListFileName(std::string_view name) {
    if (name == kExtraImageList) return true;
    for (const auto& p : kResourcePasses)
        if (p.listFile == name) return true;
    return false;
}

} // namespace qk::import::localise
