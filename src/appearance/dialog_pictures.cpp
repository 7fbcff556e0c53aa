/*
 * Holds the rules and locations for the small BMP pictures the settings dialog stores: the 16 x 16
 * catalog icons numbered 11 to 20, the fixed list of tool buttons with their picture file names,
 * and the height range a tool-button picture must fall in. bmpSize reads a BMP header and supplies
 * the width and height that these checks take.
 */
#include "appearance/dialog_pictures.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace qk::appearance {
namespace {

// Entries are listed in this order, not by button number. Each file name is the last three
// characters of the button name plus ".bmp"; for example, SpeedButton47 gives n47.bmp and
// SpeedButton1 gives on1.bmp.
constexpr std::array<ToolButtonPicture, 27> kButtons{{
    {"SpeedButton30", "显示", "n30.bmp"},
    {"SpeedButton1", "隐藏", "on1.bmp"},
    {"SpeedButton2", "新建", "on2.bmp"},
    {"SpeedButton4", "保存并上传数据", "on4.bmp"},
    {"SpeedButton7", "后退", "on7.bmp"},
    {"SpeedButton8", "前进", "on8.bmp"},
    {"SpeedButton47", "下页", "n47.bmp"},
    {"SpeedButton46", "上页", "n46.bmp"},
    {"SpeedButton60", "首目录", "n60.bmp"},
    {"SpeedButton16", "查找", "n16.bmp"},
    {"SpeedButton65", "打印", "n65.bmp"},
    {"SpeedButton18", "文本编辑框和网页格式编辑框切换", "n18.bmp"},
    {"SpeedButton78", "关于", "n78.bmp"},
    {"SpeedButton20", "电子书库", "n20.bmp"},
    {"SpeedButton66", "音乐、视频开/关", "n66.bmp"},
    {"SpeedButton67", "音乐、视频开/关", "n67.bmp"},
    {"SpeedButton21", "读书笔记", "n21.bmp"},
    {"SpeedButton17", "帮助", "n17.bmp"},
    {"SpeedButton49", "更多选项设置", "n49.bmp"},
    {"SpeedButton79", "评论", "n79.bmp"},
    {"SpeedButton55", "全屏显示", "n55.bmp"},
    {"SpeedButton56", "恢复视窗", "n56.bmp"},
    {"SpeedButton57", "放大图片", "n57.bmp"},
    {"SpeedButton58", "缩小图片", "n58.bmp"},
    {"SpeedButton59", "图片全部可视", "n59.bmp"},
    {"SpeedButton91", "适合高度", "n91.bmp"},
    {"SpeedButton92", "适合宽度", "n92.bmp"},
}};

} // namespace

bool catalogIconSizeAccepted(int width, int height) {
    return width == 16 && height == 16;
}

const char* catalogIconRefusalUtf8() {
    return "图片的大小要为16*16";
}

std::filesystem::path catalogIconFile(const std::filesystem::path& bookFolder, int number) {
    // For example, number 12 gives <bookFolder>/db/mlfiles/12.bmp, while 10 or 21 gives an empty
    // path.
    if (number < kFirstBookIcon || number > kLastBookIcon) return {};
    return bookFolder / "db" / "mlfiles" / (std::to_string(number) + ".bmp");
}

std::span<const ToolButtonPicture> toolButtonPictures() {
    return kButtons;
}

bool toolButtonPictureKept(int height) {
    // Only the height is checked, and both ends are inclusive: 16 and 32 are kept, while a
    // 48-pixel-high picture is refused whatever its width.
    return height >= 16 && height <= 32;
}

std::filesystem::path toolButtonPictureFolder(const std::filesystem::path& bookFolder) {
    return bookFolder / "db" / "btpic";
}

std::optional<std::pair<int, int>> bmpSize(std::string_view b) {
    // Reads n bytes starting at `at` as a little-endian unsigned number; for example, bytes 10 00
    // 00 00 give 16.
    auto u = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    // The header size at offset 14 picks the layout. A size of 12 is the core header, with 16-bit
    // sizes at offsets 18 and 20. A size of 40 or more has signed 32-bit sizes at offsets 18 and
    // 22. Sizes from 13 to 39 are refused.
    const std::uint32_t header = u(14, 4);
    if (header == 12) return std::pair{static_cast<int>(u(18, 2)), static_cast<int>(u(20, 2))};
    if (header < 40 || b.size() < 26) return std::nullopt;
    // A negative height marks a top-down picture.
    const auto width = static_cast<std::int32_t>(u(18, 4));
    const auto height = static_cast<std::int32_t>(u(22, 4));
    // INT32_MIN is refused because its absolute value does not fit in an int. A stored height of
    // -16 (bytes F0 FF FF FF) is returned as 16.
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    return std::pair{static_cast<int>(width), std::abs(static_cast<int>(height))};
}

} // namespace qk::appearance
