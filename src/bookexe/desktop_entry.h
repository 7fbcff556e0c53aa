#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

// How desktops show a book program: a ".desktop" launcher and a PNG of the book's icon.
namespace qk::bookexe {

// The launcher text for a program at `exec` named `nameGbk` with the icon `icon` (a path or an
// icon theme name; empty: none).
std::string desktopEntryText(std::string_view nameGbk, const std::string& exec,
                             const std::string& icon);

// Writes "<output stem>.desktop" and, when the icon converts, "<output stem>.png" beside the
// output; `desktopFile`/`pngFile` receive what was written.
Status writeDesktopEntry(const std::filesystem::path& output, std::string_view nameGbk,
                         const std::string& oneImageIcon, std::filesystem::path& desktopFile,
                         std::filesystem::path& pngFile);

} // namespace qk::bookexe
