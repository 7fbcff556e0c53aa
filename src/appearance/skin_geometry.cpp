/*
 * Pure geometry for skinned windows: metric lines and custom skin files become SkinMetrics,
 * picture sizes become a frame layout, tile counts and banner sizes, and two colours become one
 * colour per gradient line. The functions share no state and can be called in any order. Numbers
 * from files pass through readInt, and every rounding goes through delphiRound, which rounds
 * halves to even.
 */
#include "appearance/skin_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "shell/delphi_time.h"
#include "shell/gbk.h"

namespace qk::appearance {
namespace {

// Red goes in the low byte, so (1, 2, 3) gives 0x00030201; each channel is masked to 8 bits first.
std::uint32_t winColor(int r, int g, int b) {
    return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           (static_cast<std::uint32_t>(b & 0xFF) << 16);
}

// Leaves `out` when the value is missing or not a number.
void readInt(const IniFile& f, const char* section, const char* key, const char* def, int& out) {
    // The whole trimmed text must parse, so "12x" or an empty value leaves `out` unchanged; a
    // leading minus sign is accepted.
    const std::string v = gbk::trim(f.value(section, key, def));
    long long n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (!v.empty() && ec == std::errc() && p == v.data() + v.size()) out = static_cast<int>(n);
}

// Halves round to even: 2.5 gives 2 and 3.5 gives 4.
int delphiRound(double v) {
    return static_cast<int>(dtime::roundHalfEven(v));
}

} // namespace

std::array<int, 10> parseMetricsLine(std::string_view line) {
    std::array<int, 10> slots{};
    std::size_t k = 0;
    long long current = 0;
    bool inNumber = false;
    for (char c : line) {
        if (c >= '0' && c <= '9') {
            // Capping at 1e9 keeps a long run of digits from overflowing. A minus sign counts as a
            // separator, so negative numbers cannot be expressed.
            current = std::min(current * 10 + (c - '0'), 1000000000LL);
            inNumber = true;
        } else if (inNumber) {
            // Numbers past the tenth are dropped; for example "7,8,9" fills slots 7 and 8 only.
            if (k < slots.size()) slots[k++] = static_cast<int>(current);
            current = 0;
            inNumber = false;
        }
    }
    return slots;
}

SkinMetrics packSkinMetrics(const std::array<int, 10>& s, const std::array<Rect, 3>& sizes) {
    SkinMetrics m;
    for (int i = 0; i < 3; ++i) {
        Rect& b = m.buttons[static_cast<std::size_t>(i)];
        b.top = s[static_cast<std::size_t>(i)];
        b.left = s[static_cast<std::size_t>(3 + i)];
        b.width = sizes[static_cast<std::size_t>(i)].width;
        b.height = sizes[static_cast<std::size_t>(i)].height;
    }
    // This overrides the bitmap size the loop just stored for the close button, so it must stay
    // after the loop.
    m.buttons[2].width = m.buttons[2].height = 20;
    m.titleTop = s[6];
    m.titleColor = winColor(s[7], s[8], s[9]);
    return m;
}

SkinMetrics customSkinMetrics(const IniFile& pf, const SkinMetrics& base) {
    SkinMetrics m = base;
    int titleTop = m.titleTop;
    int color = static_cast<int>(m.titleColor);
    readInt(pf, "bt", "top", "6", titleTop);
    readInt(pf, "bt", "color", "0", color);
    m.titleTop = titleTop;
    m.titleColor = static_cast<std::uint32_t>(color);
    // All three buttons share the top and bottom of section "button" (key "buttom", as it stands).
    // Their heights are bottom minus top.
    int top = m.buttons[0].top, bottom = m.buttons[0].top + m.buttons[0].height;
    readInt(pf, "button", "top", "4", top);
    readInt(pf, "button", "buttom", "14", bottom);
    const char* sections[] = {"img7", "img8", "img9"};
    const char* lefts[] = {"4", "18", "32"};
    const char* rights[] = {"14", "28", "42"};
    for (std::size_t i = 0; i < 3; ++i) {
        Rect& b = m.buttons[i];
        int left = b.left, right = b.left + b.width;
        readInt(pf, sections[i], "left", lefts[i], left);
        readInt(pf, sections[i], "right", rights[i], right);
        // With an empty file this gives lefts 4, 18 and 32, top 4 and a 10 x 10 size for each
        // button.
        b = Rect{left, top, right - left, bottom - top};
    }
    return m;
}

SkinMetrics customSkinDefaults() {
    return customSkinMetrics(IniFile{});
}

// Each step uses positions set before it: the bottom corners' top comes first, and the block comes
// before the top edge's width. Indexes 6 to 8 keep the sizes copied from `sizes`. For example,
// with w 400, h 300, picture 1 30 high and picture 10 20 high, the bottom row starts at 280 and
// the content is 250 high.
FrameLayout layoutFrame(const FrameSizes& sizes, int w, int h) {
    FrameLayout f;
    f.pictures = sizes;
    auto& p = f.pictures; // p[n - 1] is picture n
    p[0].left = p[0].top = 0;
    p[9].left = 0;
    p[9].top = h - p[9].height;
    p[10].left = w - p[10].width;
    p[10].top = p[9].top;
    p[2].left = 0;
    p[2].width = p[9].width;
    p[2].top = p[0].height;
    p[2].height = p[9].top - p[0].height;
    p[3].width = p[10].width;
    p[3].top = p[2].top;
    p[3].height = p[2].height;
    p[3].left = w - p[3].width;
    f.block = Rect{w - p[5].width, 0, p[5].width, p[5].height};
    p[5].left = f.block.left;
    p[5].top = 0;
    p[1].left = p[0].width;
    p[1].top = 0;
    p[1].height = p[0].height;
    p[1].width = f.block.left - p[0].width;
    p[4].left = p[9].width;
    p[4].top = p[9].top;
    p[4].height = p[9].height;
    p[4].width = w - p[10].width - p[9].width;
    f.content = Rect{p[2].width, p[0].height, p[3].left - p[2].width, p[4].top - p[0].height};
    f.title = Rect{2, 0, w - 4, 0};
    return f;
}

Rect maximisedFrame(const Rect& screen, const Rect& available) {
    if (available.width <= 0 || available.height <= 0 || available == screen)
        return Rect{screen.left, screen.top, screen.width, screen.height - 30};
    return available;
}

TileGrid tileGrid(int W, int H, int w, int h) {
    // Zero or negative picture sizes give an empty grid, which avoids a division by zero.
    if (w <= 0 || h <= 0) return {};
    // For H 100 and h 30, 3.33 + 0.5 rounds to 4, so there are 5 rows. For H 60 and h 30, 2.5
    // rounds to even 2, so there are 3 rows.
    return {delphiRound(static_cast<double>(H) / h + 0.5) + 1,
            delphiRound(static_cast<double>(W) / w + 0.5) + 1};
}

int bannerWidthBeside(int kind, int toolbarHeight, int pictureHeight, int pictureWidth) {
    int width = pictureWidth;
    // Only a picture taller than the tool bar is scaled, and kind 20 is never scaled. For example,
    // a 120 x 60 picture beside a 30-pixel bar is 60 wide. A result of 0 becomes 88.
    if (kind != 20 && toolbarHeight < pictureHeight && pictureHeight > 0)
        width = delphiRound(static_cast<double>(pictureWidth) * toolbarHeight / pictureHeight);
    return width == 0 ? 88 : width;
}

int swfBannerHeight(int setting) {
    return setting > 4 ? setting : 60;
}

std::vector<Rgb> gradientLines(int height, Rgb start, Rgb end, int mode) {
    if (mode == 0) mode = 1;
    std::vector<Rgb> lines;
    if (height <= 0) return lines;
    // Trunc, as the integer division of the original.
    auto step = [&](int a, int b) {
        // Each channel's step is truncated. With height 100, a red channel from 0 to 255 steps by
        // 2 and ends at 200, not 255. Mode 2 doubles the step.
        return static_cast<int>(std::trunc(mode * (b - a) / double(height)));
    };
    Rgb d{step(start.r, end.r), step(start.g, end.g), step(start.b, end.b)};
    Rgb cur = start;
    // The loop pushes height + 1 colours. Masking wraps each channel into 0..255, even after a
    // negative step.
    for (int y = 0; y <= height; ++y) {
        lines.push_back(cur);
        cur.r = (cur.r + d.r) & 0xFF;
        cur.g = (cur.g + d.g) & 0xFF;
        cur.b = (cur.b + d.b) & 0xFF;
        // Mode 2 negates the step once, after line height / 2, so the colours walk back toward the
        // start.
        if (mode == 2 && y == height / 2) d = Rgb{-d.r, -d.g, -d.b};
    }
    return lines;
}

} // namespace qk::appearance
