#pragma once

#include <cstdint>
#include <filesystem>

#include "shell/status.h"

// What the reader changes while reading a page: the auto-scroll speed ("更快", "变慢") kept in
// the book's display settings record, and the page's text size (`sethtmlfont`).
namespace qk::view {

// "滚动速度" in the display settings record (1-200; other values read as 25).
inline constexpr std::size_t kScrollIntervalByte = 229;

// "更快" (`faster`) or "变慢" on the record of `bookFolder`; `now` gets the stored value.
// A missing record is made from the defaults.
Status stepScrollInterval(const std::filesystem::path& bookFolder, bool faster, std::uint8_t& now);

// `sethtmlfont`: text sizes 0 ("最小") to 4 ("最大"), 2 the normal size, as zoom factors.
double pageTextZoom(int size);
// The size a zoom factor shows (the nearest of the five).
int pageTextSize(double zoom);

} // namespace qk::view
