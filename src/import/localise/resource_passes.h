#pragma once

#include <array>
#include <string_view>

// The reference kinds a page is localised for, in the order the passes run. Each pass keeps the
// names it put into the resource folder in its own list file there, so a later localisation can
// remove what the page no longer uses.
namespace qk::import::localise {

// Where an unquoted reference ends: at a blank or the end of the tag, or, inside a style
// sheet's url(...), at the closing parenthesis.
inline constexpr std::string_view kTagReferenceEnd = " >\t\r\n";
inline constexpr std::string_view kStyleReferenceEnd = ") \t\r\n";

struct ResourcePass {
    std::string_view marker;   // searched in the lower-cased page text
    std::string_view listFile; // list file inside the resource folder
    int separatorMode;         // 0 writes "\" into rewritten references, 1 writes "/"
    std::string_view referenceEnd = kTagReferenceEnd;
};

inline constexpr std::array<ResourcePass, 9> kResourcePasses{{
    {" src=", "qkimagelist.txt", 0},
    {"\"movie\" value=", "qkmovielist.txt", 0},
    {"movie value=", "qkmovielist1.txt", 0},
    {"\"src\" value=", "qkimagelist1.txt", 0},
    {"src value=", "qkimagelist2.txt", 0},
    {"background=", "qkbackimglist.txt", 0},
    {" href=", "qklinklist.txt", 0},
    {"/*url*/", "qkloadlist.txt", 1},
    // Pictures of inline style sheets and style attributes.
    {"url(", "qkstylelist.txt", 1, kStyleReferenceEnd},
}};

// The references inside a style sheet copied into the resource folder: its pictures and the
// sheets it imports, rewritten to names beside it.
inline constexpr std::array<ResourcePass, 2> kStyleSheetPasses{{
    {"url(", "", 1, kStyleReferenceEnd},
    {"@import ", "", 1, kStyleReferenceEnd},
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
