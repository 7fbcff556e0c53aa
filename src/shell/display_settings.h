#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

// The book's display settings record "booksoftinis" (1728 bytes, little-endian, written raw).
// The named fields are the ones the shell, catalog, editor and store use; every other byte
// belongs to the book settings dialog and travels unchanged in `bytes`.
namespace qk {

// Windows colour values 0x00BBGGRR, kept as stored.
constexpr std::uint32_t winRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}
inline constexpr std::uint32_t kWinWhite = 0x00FFFFFF;
inline constexpr std::uint32_t kWinBlack = 0;

struct DisplaySettings {
    static constexpr std::size_t kSize = 1728;
    // A file of this size or less is an older, unusable layout and is ignored.
    static constexpr std::size_t kMinUsableFileSize = 1200;

    struct Offsets {
        static constexpr std::size_t hideFontZoomButtons = 3;
        static constexpr std::size_t mainColor = 8;
        static constexpr std::size_t editorBackground = 12;
        static constexpr std::size_t listBackground = 16;
        static constexpr std::size_t menuBackground = 20;
        static constexpr std::size_t menuSelectedBackground = 24;
        static constexpr std::size_t menuTextColor = 28;
        static constexpr std::size_t menuSelectedTextColor = 32;
        static constexpr std::size_t buttonColor = 36;
        static constexpr std::size_t catalogFontName = 671; // ShortString[22]
        static constexpr std::size_t catalogFontSize = 696;
        static constexpr std::size_t catalogFontColor = 700;
        static constexpr std::size_t versionText = 705; // ShortString[5]
        static constexpr std::size_t saveWithoutAsking = 715;
        static constexpr std::size_t saveAsPlainText = 716;
        static constexpr std::size_t textFirstLineAsName = 726;
        static constexpr std::size_t pageNameFromFile = 739;
        static constexpr std::size_t autoExpandCatalog = 745;
        static constexpr std::size_t transitionMode = 1003;
        static constexpr std::size_t transitionNumber = 1004;
        static constexpr std::size_t fixedBackground = 1043;
    };
    static constexpr std::size_t kFontNameMax = 22;
    static constexpr std::size_t kVersionMax = 5;

    std::uint32_t mainColor = winRgb(117, 189, 254);
    std::uint32_t editorBackground = kWinWhite;
    std::uint32_t listBackground = kWinWhite; // catalog, search and bookmark lists
    std::uint32_t menuBackground = winRgb(255, 233, 222);
    std::uint32_t menuSelectedBackground = winRgb(150, 100, 255);
    std::uint32_t menuTextColor = kWinBlack;
    std::uint32_t menuSelectedTextColor = winRgb(255, 0, 0);
    std::uint32_t buttonColor = winRgb(117, 189, 254);
    std::string catalogFontName; // GBK; default "宋体"
    std::int32_t catalogFontSize = 9;
    std::int32_t catalogFontColor = 0;
    std::string versionText;        // "2.4.3"
    bool saveWithoutAsking = false; // save a modified entry at close without asking
    bool saveAsPlainText = false;   // store the editor's text as plain text
    bool pageNameFromFile = true; // "43.导入的网页取文件名为目录名": imported pages not by title
    bool autoExpandCatalog = false;
    bool hideFontZoomButtons = false;   // "28.文本格式显示字体缩放图标"
    bool textFirstLineAsName = false;   // "44.导入文本文档取第一行为标题"
    std::uint8_t transitionMode = 1;    // 0 none, 1 pictures, 2 pages, 3 both
    std::int32_t transitionNumber = 50; // 50: a random transition
    bool fixedBackground = false;       // "86.背景水印效果(背景固定)"

    // The whole record; bytes no field names are written back as they were read.
    std::string bytes = std::string(kSize, '\0');

    DisplaySettings(); // the defaults
};

// Decodes a record file's content over the defaults. Content of kMinUsableFileSize bytes or
// less is ignored; a shorter record than kSize overlays only what it holds. The menu text
// colour rule is applied and the version text set to the program's version.
DisplaySettings decodeDisplaySettings(std::string_view fileContent);
// The 1728 bytes: `bytes` with the named fields written over it.
std::string encodeDisplaySettings(const DisplaySettings& s);

// The record file of a book folder: <book folder>/db/upset/booksoftinis.
std::filesystem::path displaySettingsFile(const std::filesystem::path& bookFolder);
// Reads a record file; a missing, short or unreadable file gives the defaults.
DisplaySettings readsoftinis(const std::filesystem::path& file);
// Writes the record into the book folder (folders created, atomic).
Status savesoftinis(const DisplaySettings& s, const std::filesystem::path& bookFolder);

} // namespace qk
