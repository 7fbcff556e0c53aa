#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/ini_file.h"

// The arithmetic of skins and interface pictures: the metrics line of a pack skin, the values
// of a custom skin file, the frame layout, tiling, the banner's size and the tool-bar gradient.
// Pure functions; the UI paints with their results.
namespace qk::appearance {

// The metrics line: decimal numbers separated by any non-digits. A number is taken when the
// next non-digit is read, so a number that ends the line is not taken; ten slots, the rest 0.
std::array<int, 10> parseMetricsLine(std::string_view line);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Frame pictures 7, 8, 9 and the title of a skin, whichever source.
struct SkinMetrics {
    std::array<Rect, 3> buttons{}; // minimise, maximise/restore, close inside the top-right block
    int titleTop = 0;
    std::uint32_t titleColor = 0; // Windows colour 0x00BBGGRR
};

// Pack skin: tops from slots 1-3, lefts from 4-6, sizes from the bitmaps (the close button a
// 20 x 20 area); title top slot 7, colour slots 8-10.
SkinMetrics packSkinMetrics(const std::array<int, 10>& slots, const std::array<Rect, 3>& sizes);
// Custom skin ".pf" file, with the file's defaults; a value that is not a number leaves the
// position as it was (`base`).
SkinMetrics customSkinMetrics(const IniFile& pf, const SkinMetrics& base = {});
// The defaults of a custom skin file without values.
SkinMetrics customSkinDefaults();

// Sizes of the eleven frame pictures (index 0 = picture 1).
using FrameSizes = std::array<Rect, 11>;
struct FrameLayout {
    std::array<Rect, 11> pictures{};
    Rect block;   // top-right block (pfPanel1)
    Rect content; // mainPanel
    Rect title;   // Label11 (left and width only; top from the metrics)
};
// `MyResize` for a client of w x h.
FrameLayout layoutFrame(const FrameSizes& sizes, int clientWidth, int clientHeight);

// Maximising a skinned window (picture 8): the work area the desktop leaves free. Where the
// desktop reserves nothing for panels, 30 pixels stay free at the bottom, as the client height
// of the window height - 30 kept the task bar in view.
Rect maximisedFrame(const Rect& screen, const Rect& available);

// `pppicture`: the tiles drawn, rows and columns 0..Round(H/h + 0.5) inclusive each.
struct TileGrid {
    int rows = 0, columns = 0;
};
TileGrid tileGrid(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight);

// `setbtshow` beside the tool bar (kinds 0 and 20): the banner's width.
int bannerWidthBeside(int kind, int toolbarHeight, int pictureHeight, int pictureWidth);
// The SWF banner height: the setting when above 4, else 60.
int swfBannerHeight(int setting);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// `setimagecolor`: the colour of every line 0..H inclusive. Mode 2 runs to the end colour at
// the middle and back; a mode of 0 counts as 1.
std::vector<Rgb> gradientLines(int height, Rgb start, Rgb end, int mode);

} // namespace qk::appearance
