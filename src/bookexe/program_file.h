#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bookexe/connection_block.h"
#include "shell/status.h"

// A book program is the program file followed by the book's block: an 80-byte directory, the
// connection block, the packed settings folder, the icon, the version strings, the author's
// public update key and the skin pack. A 24-byte trailer at the very end (the 16-byte locator and
// a magic value) finds the block, so the program image in front of it is never changed. The
// plain program carries a block too, holding only the skin pack, under a trailer that says "no
// book"; every book program made from it copies the pack into its own block.
namespace qk::bookexe {

inline constexpr std::size_t kDirectorySize = 80;
inline constexpr std::size_t kTrailerSize = 24;
inline constexpr std::size_t kPublicKeySize = 32;

using VersionStrings = std::vector<std::pair<std::string, std::string>>; // key, value (GBK)

// Bytes of another file, copied as they are.
struct FileSpan {
    std::filesystem::path file;
    std::uint64_t offset = 0, length = 0;
};

// What goes into a book program's block.
struct BookBlock {
    ConnectionFields fields;
    std::int32_t packKey = 0;
    std::filesystem::path settingsPackage; // the packed "db" folder; may be empty (none)
    std::string icon;                      // a one-image icon file; empty: none
    VersionStrings versionStrings;
    std::string publicKey; // kPublicKeySize bytes, or empty
    FileSpan skins;        // the skin pack; length 0: none
};

// What a program file carries.
struct ProgramInfo {
    bool hasBook = false;
    std::uint64_t fileSize = 0;
    std::uint64_t imageLength = 0; // the program image in front of the block
    std::int32_t marker = 0;
    std::int32_t packKey = 0;
    ConnectionFields fields;
    std::uint64_t settingsOffset = 0, settingsLength = 0;
    std::string icon;
    VersionStrings versionStrings;
    std::string publicKey;
    // The skin pack (its directory first); length 0 when the file carries none.
    std::uint64_t skinOffset = 0, skinLength = 0;
};

// `iniopenfile`: reads the trailer and, when a book is attached, its block. A file without a
// trailer is a program without a book (not an error); a trailer whose values do not fit the
// file is an error.
Status readProgramInfo(const std::filesystem::path& program, ProgramInfo& info);

// Copies the program image of `program` (the whole file, or only what is in front of an
// attached block) to `out`, replacing it.
Status copyProgramImage(const std::filesystem::path& program, const std::filesystem::path& out);

// Appends the block and the trailer to `out`, which holds a program image only.
Status appendBookBlock(const std::filesystem::path& out, const BookBlock& block);

// Puts the skin pack `pack` (a file as `qkb skin-pack` writes it) into `program`, a program
// without a book, in place of any pack it carried; the file is replaced through a scratch name.
Status attachSkinPack(const std::filesystem::path& program, const std::filesystem::path& pack);

// The skin pack a program file carries (its place in the file); an error when it has none.
Status findSkinPack(const std::filesystem::path& program, FileSpan& pack);

// Value lines "key=value" of the version strings, and back.
std::string formatVersionStrings(const VersionStrings& strings);
VersionStrings parseVersionStrings(std::string_view text);

} // namespace qk::bookexe
