#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

// The book's start settings record "bookstart1" (708 bytes, little-endian, written raw).
// Only the fields used outside the settings dialog are named; the other bytes travel
// unchanged in `bytes`.
namespace qk {

struct WindowPlacement {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool maximised = false;
};

struct StartSettings {
    static constexpr std::size_t kSize = 708;
    // A maximised window is stored with this top.
    static constexpr std::int32_t kMaximisedTop = -14;

    struct Offsets {
        static constexpr std::size_t windowLeft = 52;
        static constexpr std::size_t windowTop = 56;
        static constexpr std::size_t windowWidth = 60;
        static constexpr std::size_t windowHeight = 64;
        static constexpr std::size_t splashTime1 = 96;
        static constexpr std::size_t splashTime2 = 100;
        static constexpr std::size_t notesFileName = 140; // ShortString[20]
        static constexpr std::size_t autoScrollOff = 228;
        static constexpr std::size_t scrollInterval = 229;
        static constexpr std::size_t pictureFitMode = 349;
        static constexpr std::size_t hideZoomButtons = 380;
        static constexpr std::size_t homeEntry = 428;
        static constexpr std::size_t bookName = 443;    // ShortString[128]
        static constexpr std::size_t bookVersion = 572; // ShortString[10]
        static constexpr std::size_t bookGuid = 583;    // ShortString[41]
    };
    static constexpr std::size_t kNotesFileNameMax = 20;
    static constexpr std::size_t kBookNameMax = 128;
    static constexpr std::size_t kBookVersionMax = 10;
    static constexpr std::size_t kGuidMax = 41;

    std::int32_t windowLeft = 0;
    std::int32_t windowTop = 0; // kMaximisedTop when the window was maximised
    std::int32_t windowWidth = 0;
    std::int32_t windowHeight = 0;
    std::int32_t splashTime1 = 0; // seconds, 0 means 1 second
    std::int32_t splashTime2 = 0;
    std::string notesFileName; // GBK, "yymmddhhnnss.bj"
    std::string bookGuid;      // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    // Read only: the book settings dialog writes them into `bytes`.
    std::string bookName;            // GBK, "20.书  名"; empty when the dialog never stored one
    std::string bookVersion;         // GBK, "21.文件版本"
    bool autoScrollOff = false;      // "41.网页双击自滚动" not checked
    std::uint8_t scrollInterval = 0; // "滚动速度" as stored (0: 25 ms)
    std::uint8_t pictureFitMode = 0; // 0 none, 1 fit larger, 5 fit height, 6 fit width
    bool hideZoomButtons = false;    // "不显示图片操作图标"
    std::int32_t homeEntry = 0;      // "43.首页图标链接到第 N 个目录", stored as N - 1

    std::string bytes = std::string(kSize, '\0');

    bool maximised() const { return windowTop == kMaximisedTop; }
    // Splash times as shown: 0 counts as 1 second.
    int splashSeconds1() const { return splashTime1 == 0 ? 1 : splashTime1; }
    int splashSeconds2() const { return splashTime2 == 0 ? 1 : splashTime2; }
};

// A new random GUID text in braces, upper case.
std::string makeGuidText();
// The defaults of a new book's start record (`filestartini` / the empty state): a new GUID and
// the reading-notes file name from `when`.
StartSettings newBookStartSettings(double when);

// Decodes over `base` (the defaults); content shorter than the record is ignored.
StartSettings decodeStartSettings(std::string_view fileContent, const StartSettings& base = {});
std::string encodeStartSettings(const StartSettings& s);

// Stores the window position (top kMaximisedTop when maximised).
void storeWindowPlacement(StartSettings& s, const WindowPlacement& w);

// <book folder>/db/upset/bookstart1
std::filesystem::path startSettingsFile(const std::filesystem::path& bookFolder);
// Reads the record over `base`; a missing, short or unreadable file leaves `base`.
StartSettings readfilestart1(const std::filesystem::path& file, const StartSettings& base = {});
// Stores the window placement, then writes the record into the book folder (atomic).
Status savefilestart1(StartSettings& s, const WindowPlacement& w,
                      const std::filesystem::path& bookFolder);

} // namespace qk
