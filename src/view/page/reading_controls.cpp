/*
 * Steps the auto-scroll interval byte in the book's display settings record. Also maps text sizes
 * 0-4 to their own five-step zoom table and back, clamping out-of-range sizes.
 */
#include "view/page/reading_controls.h"

#include <array>
#include <cmath>

#include "shell/display_settings.h"
#include "view/page/reading_scripts.h"

namespace qk::view {

namespace {
// The five steps of a browser's text size, smallest to largest.
constexpr std::array<double, 5> kZoom = {0.7, 0.85, 1.0, 1.15, 1.3};
} // namespace

// Reads the whole record, changes only the scroll byte, and saves the record back. `now` is set
// before saving, so it holds the new value even when saving fails. Example: a stored 25 becomes 18
// when `faster` is set.
Status stepScrollInterval(const std::filesystem::path& bookFolder, bool faster, std::uint8_t& now) {
    DisplaySettings s = readsoftinis(displaySettingsFile(bookFolder));
    const auto stored = static_cast<std::uint8_t>(s.bytes[kScrollIntervalByte]);
    now = faster ? fasterInterval(stored) : slowerInterval(stored);
    s.bytes[kScrollIntervalByte] = static_cast<char>(now);
    return savesoftinis(s, bookFolder);
}

double pageTextZoom(int size) {
    if (size < 0) size = 0;
    if (size > 4) size = 4;
    return kZoom[static_cast<std::size_t>(size)];
}

int pageTextSize(double zoom) {
    int best = 2;
    for (int i = 0; i < 5; ++i)
        if (std::abs(kZoom[static_cast<std::size_t>(i)] - zoom) <
            std::abs(kZoom[static_cast<std::size_t>(best)] - zoom))
            best = i;
    return best;
}

} // namespace qk::view
