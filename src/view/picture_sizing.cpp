/*
 * Computes picture resizing for the picture buttons and finds a title line at the start of a text.
 * pageSizeCall turns a button into the type and step that changepicsize takes. changepicsize
 * returns a new pixel size, or nothing when the size would not change, and pictureSizeScript sets
 * that size on the page's first img element. titleLine splits the text into GBK characters, so a
 * multibyte character counts as one.
 */
#include "view/picture_sizing.h"

#include <cmath>
#include <vector>

#include "shell/gbk.h"

namespace qk::view {

namespace {
int roundEven(double v) {
    return static_cast<int>(std::nearbyint(v)); // default rounding mode: halves to even
}
} // namespace

// The horizontal margin is 38. The vertical margin is 38 when the picture is narrower than the
// view width less 38, else 40.
std::optional<PictureSize> changepicsize(int type, int step, int w, int h, int viewW, int viewH) {
    if (w <= 0 || h <= 0) return std::nullopt;
    const int marginH = 38;
    const int marginV = w < viewW - 38 ? 38 : 40;
    const double W = viewW - marginH;
    const double H = viewH - marginV;
    int p = 100;
    switch (type) {
    case 1:
    case -1:
        // Zooms by `step` percent. Example: type -1 with step 20 gives 80%, so 300x200 becomes
        // 240x160.
        p = 100 + type * step;
        break;
    case 3:
        // Uses the smaller of the two ratios. Example: a 638x440 view with a 1200x800 picture
        // gives a 40 vertical margin, so W=600 and H=400. Both ratios are 0.5, p=50, and the
        // result is 600x400. A result of 100% or more gives nothing, so fitting never enlarges.
        p = (H / h >= W / w) ? roundEven(W / w * 100) : roundEven(H / h * 100);
        if (p > 99) return std::nullopt;
        break;
    case 5:
        p = roundEven(H / h * 100);
        break;
    case 6:
        p = roundEven(W / w * 100);
        break;
    default:
        return std::nullopt;
    }
    PictureSize s{roundEven(w * p / 100.0), roundEven(h * p / 100.0)};
    // A size equal to the current one also gives nullopt.
    if (s.width == w && s.height == h) return std::nullopt;
    return s;
}

std::string pictureSizeScript(const PictureSize& s) {
    return "(function(){var i=document.getElementsByTagName('img')[0];if(!i)return;"
           "i.setAttribute('width','" +
           std::to_string(s.width) + "');i.setAttribute('height','" + std::to_string(s.height) +
           "');})();";
}

std::pair<int, int> pageSizeCall(PictureButton b) {
    switch (b) {
    case PictureButton::ZoomIn:
        return {1, 20};
    case PictureButton::ZoomOut:
        return {-1, 20};
    case PictureButton::FitWhole:
        return {3, 10};
    case PictureButton::FitHeight:
        return {5, 0};
    case PictureButton::FitWidth:
        return {6, 0};
    }
    // Reached only for a value outside the listed buttons. Type 0 then makes changepicsize return
    // nothing.
    return {0, 0};
}

double pictureViewZoom(PictureButton b) {
    switch (b) {
    case PictureButton::ZoomIn:
        return 1.2;
    case PictureButton::ZoomOut:
        return 0.8;
    default:
        return 0;
    }
}

std::optional<TitleLine> titleLine(std::string_view text, int maxTitleLength, int threshold) {
    // Characters of the first 500, a CR LF pair counting as one.
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < text.size() && chars.size() < 500;) {
        std::size_t n = gbk::charLength(text, i);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') n = 2;
        chars.push_back(text.substr(i, n));
        i += n;
    }
    auto isBreak = [](std::string_view c) { return c == "\r\n" || c == "\n" || c == "\r"; };
    // A maximum below 2 falls back to `threshold` as the length limit.
    const int limit = maxTitleLength < 2 ? threshold : maxTitleLength;
    std::size_t start = 0;
    while (start < chars.size()) {
        std::size_t end = start;
        bool blank = true;
        // Only single bytes up to ' ' count as blank, so lines of spaces and control characters
        // are skipped. Any two-byte GBK character counts as content.
        while (end < chars.size() && !isBreak(chars[end])) {
            if (!(chars[end].size() == 1 && static_cast<unsigned char>(chars[end][0]) <= ' '))
                blank = false;
            ++end;
        }
        if (!blank) {
            if (end >= chars.size()) return std::nullopt; // no line break within 500
            std::size_t len = end - start;
            // `start` and `len` are counted in characters within the first 500, not in bytes.
            // Example: with a limit of 20, a 19-character line is accepted and a 20-character line
            // is not.
            if (static_cast<int>(len) >= limit) return std::nullopt;
            return TitleLine{start, len};
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace qk::view
