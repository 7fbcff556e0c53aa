#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/dialog_pictures.h"
#include "appearance/skin_geometry.h"
#include "shell/book_settings.h"

// What a book's settings mean for the window's interior: the colours of the window, its buttons
// and menus, the backgrounds, the banner, the tool-bar gradient, the catalog tabs and the
// tool-button pictures. One place reads the records and keys; the window paints the result.
namespace qk::appearance {

struct GradientLook {
    bool on = false; // "87.图标栏背景色彩过度"
    Rgb start, end;  // "起点色", "终点色"
    int mode = 1;    // 1 "渐变1", 2 "渐变2"
};

struct BannerLook {
    std::optional<std::filesystem::path> file; // "btimg", present only when the file exists
    std::string linkGbk;                       // "btimgweb"
    int placement = 0;                         // "btimgpo": 0 right of the tool bar, 1 above it
    bool stretch = false;                      // "宽度自动拉伸"
    int swfHeightSetting = 0;                  // "SWF高度"
    int swfWidth = 0;                          // "SWF宽度"
};

struct WindowLook {
    std::uint32_t mainColor = 0; // Windows colour values 0x00BBGGRR
    std::uint32_t buttonColor = 0;
    std::uint32_t menuBackground = 0;
    std::uint32_t menuSelectedBackground = 0;
    std::uint32_t menuTextColor = 0;
    std::uint32_t menuSelectedTextColor = 0;
    std::uint32_t listBackground = 0;
    bool plainMenus = false; // "27.不进行菜单色处理"
    GradientLook gradient;
    std::optional<std::filesystem::path> toolbarPicture; // "tbbkpic"
    std::optional<std::filesystem::path> windowPicture;  // "softbkpic"
    std::optional<std::filesystem::path> catalogPicture; // "treepic"
    BannerLook banner;
    // "不显示目录", "不显示搜索", "不显示书签", "不显示索引".
    std::array<bool, 4> hiddenCatalogPages{};
    // Folders of tool-button pictures, in the order they are loaded (a later one wins).
    std::vector<std::filesystem::path> buttonPictureFolders;
};

// The look of a book's settings; the caller adds the tool-button picture folders.
WindowLook resolveWindowLook(const BookSettings& settings);

// Fixed colours of the owner-drawn menus.
inline constexpr std::uint32_t kDisabledMenuText = 0x808080; // RGB(128,128,128)
inline constexpr std::uint32_t kMenuSeparator = 0xD1D1D1;    // RGB(209,209,209)

// How the banner is shown (`loadbtpic` with `setbtshow`).
enum class BannerShape {
    Hidden,
    Picture,  // the picture, beside or above the tool bar
    Movie,    // an SWF movie: nothing plays it here, the link stands in for it
    LinkOnly, // no picture but a link: the address in a banner 80 pixels high above the tool bar
};
struct BannerPlan {
    BannerShape shape = BannerShape::Hidden;
    bool above = false; // above the tool bar; else at the right of it
    int width = 0;      // beside the tool bar; above it the banner spans the window
    int height = 0;
    bool stretch = false; // the picture fills the banner's width
};
inline constexpr int kLinkBannerHeight = 80;
// `pictureWidth` and `pictureHeight` are the loaded picture's size (ignored for a movie).
BannerPlan planBanner(const BannerLook& banner, int toolbarHeight, int pictureWidth,
                      int pictureHeight);
// The address a banner click opens: "http://" in front of one that does not start with "http";
// empty when it is blank.
std::string bannerLinkAddress(std::string_view linkGbk);

// The tool buttons whose pictures a folder of BMP files replaces (`loadbtpicture`) are
// toolButtonPictures() of dialog_pictures.h.
// The file of a button: the last three characters of its component name + ".bmp".
std::string toolButtonPictureFile(std::string_view component);
// Buttons that take another button's picture: the current-entry bar's page buttons and the
// font zoom buttons.
struct BorrowedPicture {
    const char* hintUtf8;
    const char* fromHintUtf8;
};
std::span<const BorrowedPicture> borrowedToolButtonPictures();

// `inicolorbutton`: the lefts of the visible buttons of the editor's command bar, the first at
// 2, the second 4 after the first one's right edge, each further one 2 after the previous one.
std::vector<int> commandButtonLefts(std::span<const int> widths);

// `PageControl1DrawTab`: the rectangle a catalog tab is filled with (the background source
// stretched over it), for tab `index` of `count` in a control of the given size.
Rect catalogTabFill(const Rect& tab, int index, int controlWidth, int controlHeight);

} // namespace qk::appearance
