#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The advertisement window's settings (`readadcs`), read from the book's "db/txtinifile.ini"
// section "adset" with the window's own defaults, and the page address it loads.
namespace qk::appearance {

struct AdSettings {
    int readTime = 1;   // minutes before the first showing
    int nextTime = 360; // minutes between showings
    int readLevel = 5;  // shown to readers whose reading level is at most this
    int closeTime = 5;  // seconds the window stays
    int width = 0;      // used when above 10
    int height = 0;
    std::string address; // GBK; blank: no advertisement

    bool operator==(const AdSettings&) const = default;
};

AdSettings readAdSettings(const std::filesystem::path& txtIniFile);

// "adweb" + "?qkbkid=" (or "&qkbkid=" when it holds a "?") + book id + "&qkuseid=" + user.
std::string adPageAddress(std::string_view adweb, std::string_view bookId, std::string_view user);

// Minutes left of the pause after the last showing; nullopt when the showing countdown starts
// now (no valid last time, or the pause is over). `minutesSince` is already rounded.
std::optional<int> adPauseLeft(int nextTime, std::optional<long long> minutesSince);

} // namespace qk::appearance
