/*
 * Gathers the window's colours, pictures and banner settings into one WindowLook. It uses named
 * DisplaySettings fields where they exist and raw display record bytes otherwise. planBanner then
 * turns that banner look and the picture's measured size into a BannerPlan. The remaining helpers
 * compute file names and control positions.
 */
#include "appearance/window_look.h"

#include "shell/gbk.h"
#include "shell/record_codec.h"

namespace qk::appearance {
namespace {

// Display record fields the named fields of DisplaySettings do not carry.
constexpr std::size_t kBannerStretch = 1002;
constexpr std::size_t kSwfHeight = 1010;
constexpr std::size_t kGradientOn = 1041;
constexpr std::size_t kGradientStart = 1044;
constexpr std::size_t kGradientEnd = 1047;
constexpr std::size_t kGradientMode = 1050;
constexpr std::size_t kSwfWidth = 1072;
constexpr std::size_t kPlainMenus = 1076;
constexpr std::size_t kHiddenPages = 717;

Rgb rgbAt(const RecordReader& r, std::size_t off) {
    return Rgb{r.u8(off), r.u8(off + 1), r.u8(off + 2)};
}

const BorrowedPicture kBorrowed[] = {
    {"上一页", "上页"},
    {"下一页", "下页"},
    {"放大字体", "放大图片"},
    {"缩小字体", "缩小图片"},
};

} // namespace

WindowLook resolveWindowLook(const BookSettings& settings) {
    const DisplaySettings& d = settings.display;
    const RecordReader r(d.bytes);
    WindowLook look;
    look.mainColor = d.mainColor;
    look.buttonColor = d.buttonColor;
    look.menuBackground = d.menuBackground;
    look.menuSelectedBackground = d.menuSelectedBackground;
    look.menuTextColor = d.menuTextColor;
    look.menuSelectedTextColor = d.menuSelectedTextColor;
    look.listBackground = d.listBackground;
    // Like every flag read here, this is on only when the byte is exactly 1.
    look.plainMenus = r.u8(kPlainMenus) == 1;

    look.gradient.on = r.u8(kGradientOn) == 1;
    look.gradient.start = rgbAt(r, kGradientStart);
    look.gradient.end = rgbAt(r, kGradientEnd);
    // Any stored mode other than 2, including 0, is treated as 1.
    look.gradient.mode = r.u8(kGradientMode) == 2 ? 2 : 1;

    const BookPictures& p = settings.pictures;
    look.toolbarPicture = p.toolbarBackground;
    look.windowPicture = p.windowBackground;
    look.catalogPicture = p.catalogBackground;
    look.banner.file = p.button;
    look.banner.linkGbk = gbk::trim(p.buttonWebAlternative);
    look.banner.placement = p.buttonPlacement;
    look.banner.stretch = r.u8(kBannerStretch) == 1;
    look.banner.swfHeightSetting = r.u8(kSwfHeight);
    look.banner.swfWidth = r.i32(kSwfWidth);
    // Consecutive bytes, one per catalog page, starting at kHiddenPages; the count comes from the
    // array's size.
    for (std::size_t i = 0; i < look.hiddenCatalogPages.size(); ++i)
        look.hiddenCatalogPages[i] = r.u8(kHiddenPages + i) == 1;
    return look;
}

BannerPlan planBanner(const BannerLook& banner, int toolbarHeight, int pictureWidth,
                      int pictureHeight) {
    BannerPlan plan;
    // With no picture and no link, the plan stays as default-constructed.
    if (!banner.file) {
        if (banner.linkGbk.empty()) return plan;
        plan.shape = BannerShape::LinkOnly;
        plan.above = true;
        plan.height = kLinkBannerHeight;
        return plan;
    }
    // The extension is compared in lower case, so ".SWF" also counts as a movie.
    const bool movie = gbk::lower(banner.file->extension().string()) == ".swf";
    // Placement 0 puts the banner beside the tool bar: kind 0 for a picture, kind 20 for a movie.
    // A movie beside the bar keeps its set width and is not scaled.
    const int kind = banner.placement + (movie ? 20 : 0);
    plan.shape = movie ? BannerShape::Movie : BannerShape::Picture;
    plan.stretch = banner.stretch;
    const int height = movie ? swfBannerHeight(banner.swfHeightSetting) : pictureHeight;
    const int width = movie ? banner.swfWidth : pictureWidth;
    if (kind == 0 || kind == 20) {
        plan.width = bannerWidthBeside(kind, toolbarHeight, height, width);
        plan.height = toolbarHeight;
    } else {
        plan.above = true;
        plan.height = height;
        plan.width = width;
    }
    return plan;
}

std::string bannerLinkAddress(std::string_view linkGbk) {
    std::string a = gbk::trim(linkGbk);
    if (a.empty()) return a;
    if (gbk::lower(a.substr(0, 4)) != "http") a = "http://" + a;
    return a;
}

std::string toolButtonPictureFile(std::string_view component) {
    // The last three bytes name the file: "btnNext" gives "ext.bmp", and a shorter name is used
    // whole.
    const std::size_t n = component.size() < 3 ? component.size() : 3;
    return std::string(component.substr(component.size() - n)) + ".bmp";
}

std::span<const BorrowedPicture> borrowedToolButtonPictures() {
    return kBorrowed;
}

std::vector<int> commandButtonLefts(std::span<const int> widths) {
    std::vector<int> lefts;
    int next = 2;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        lefts.push_back(next);
        // The first button is followed by a 4-pixel gap and the others by 2: widths {50, 40, 30}
        // give lefts 2, 56 and 98.
        next += widths[i] + (i == 0 ? 4 : 2);
    }
    return lefts;
}

Rect catalogTabFill(const Rect& tab, int index, int controlWidth, int controlHeight) {
    // The first tab reaches 4 pixels further left, and the third (index 2) runs to one pixel short
    // of the control's right edge. Other tabs end 3 pixels past their right edge. The fill starts
    // 3 pixels above the tab and ends 2 above the control's bottom.
    int left = tab.left - (index == 0 ? 4 : 0);
    int right = index == 2 ? controlWidth - 1 : tab.left + tab.width + 3;
    const int top = tab.top - 3;
    const int bottom = controlHeight - 2;
    return Rect{left, top, right - left, bottom - top};
}

} // namespace qk::appearance
