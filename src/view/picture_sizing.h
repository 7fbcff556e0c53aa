#pragma once

#include <optional>
#include <string>
#include <string_view>

// Picture sizes in pages and the picture buttons, and the title line of read-only texts.
namespace qk::view {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// `changepicsize` (type, step) for an IMG of w x h in a page view of viewW x viewH:
// type 1 / -1 grow or shrink by `step` percent, 3 fit whole (never enlarges), 5 fit height,
// 6 fit width. nullopt when the size stays.
std::optional<PictureSize> changepicsize(int type, int step, int w, int h, int viewW, int viewH);

// UTF-8 script that resizes the page's first IMG to `size`.
std::string pictureSizeScript(const PictureSize& size);

// The buttons "放大图片", "缩小图片", "图片全部可视", "适合高度", "适合宽度".
enum class PictureButton { ZoomIn, ZoomOut, FitWhole, FitHeight, FitWidth };
// In a page, each button is a `changepicsize` call: (type, step).
std::pair<int, int> pageSizeCall(PictureButton b);
// In the picture view: zoom factor (0 for the fit operations).
double pictureViewZoom(PictureButton b);

// `txtbtset`: the first non-blank line within the first 500 characters when it is shorter than
// the limit (or `threshold` when the configured limit is below 2) and a line break follows it
// there. Returns start and length in characters (a line break counts as one).
struct TitleLine {
    std::size_t start = 0;
    std::size_t length = 0;
};
std::optional<TitleLine> titleLine(std::string_view textGbk, int maxTitleLength, int threshold);

} // namespace qk::view
