/*
 * Checks how a book's window look is resolved from its display settings record and picture
 * settings. It also checks how a banner is planned for a 30-pixel tool bar from its file, link and
 * placement. The rest covers link address normalisation, tool button picture names, command bar
 * positions and catalog tab fill rectangles.
 */
#include <gtest/gtest.h>

#include "appearance/window_look.h"
#include "shell/record_codec.h"

using namespace qk;
using namespace qk::appearance;

TEST(WindowLook, ReadsColoursGradientBannerAndPagesFromTheRecords) {
    BookSettings s;
    s.display.mainColor = winRgb(1, 2, 3);
    s.display.buttonColor = winRgb(4, 5, 6);
    // Values are written at fixed byte offsets of the display record. 1044 to 1049 receive 10, 20,
    // … 60 as the gradient's start and end RGB, 1050 the mode 2, 1010 the movie height setting 3
    // and 1072 the 32-bit movie width 200. The other bytes set to 1 switch on the gradient, plain
    // menus, banner stretching and one hidden catalog page.
    RecordWriter w(s.display.bytes);
    w.u8(1041, 1);
    for (std::size_t i = 0; i < 6; ++i)
        w.u8(1044 + i, static_cast<std::uint8_t>(10 * (i + 1)));
    w.u8(1050, 2);
    w.u8(1076, 1);
    w.u8(1002, 1);
    w.u8(1010, 3);
    w.u32(1072, 200);
    w.u8(718, 1);
    s.pictures.button = "/b/db/pic/windowtb.swf";
    s.pictures.buttonWebAlternative = " www.example.org ";
    s.pictures.buttonPlacement = 1;

    const WindowLook look = resolveWindowLook(s);
    EXPECT_EQ(look.mainColor, winRgb(1, 2, 3));
    EXPECT_EQ(look.buttonColor, winRgb(4, 5, 6));
    EXPECT_TRUE(look.gradient.on);
    EXPECT_EQ(look.gradient.start, (Rgb{10, 20, 30}));
    EXPECT_EQ(look.gradient.end, (Rgb{40, 50, 60}));
    EXPECT_EQ(look.gradient.mode, 2);
    EXPECT_TRUE(look.plainMenus);
    EXPECT_TRUE(look.banner.stretch);
    EXPECT_EQ(look.banner.swfHeightSetting, 3);
    EXPECT_EQ(look.banner.swfWidth, 200);
    // The web alternative is stored trimmed of its surrounding blanks.
    EXPECT_EQ(look.banner.linkGbk, "www.example.org");
    EXPECT_EQ(look.hiddenCatalogPages, (std::array<bool, 4>{false, true, false, false}));

    // A new book: the default colours, no gradient, the menus drawn.
    const WindowLook plain = resolveWindowLook(BookSettings{});
    EXPECT_EQ(plain.mainColor, winRgb(117, 189, 254));
    EXPECT_EQ(plain.menuSelectedBackground, winRgb(150, 100, 255));
    EXPECT_FALSE(plain.gradient.on);
    EXPECT_EQ(plain.gradient.mode, 1);
    EXPECT_FALSE(plain.plainMenus);
}

TEST(WindowLook, BannerPlans) {
    // An empty file name leaves the banner file unset, which planning treats as no picture.
    auto look = [](const char* file, const char* link, int placement) {
        BannerLook b;
        if (*file) b.file = file;
        b.linkGbk = link;
        b.placement = placement;
        return b;
    };
    // The tool bar height is 30. A 120×60 picture beside the bar is scaled to 120 × 30 / 60 = 60
    // wide, while a 50×20 picture keeps its width 50; either way the height becomes the bar's 30.
    // Placement 1 or a link alone puts the banner above the bar. The .swf test ignores case, a
    // movie beside the bar with no width gets 88, and height setting 3 means 60.
    const struct {
        const char* name;
        BannerLook banner;
        int picW, picH;
        BannerPlan plan;
    } cases[] = {
        {"nothing", look("", "", 0), 0, 0, {}},
        {"picture beside a lower tool bar",
         look("a.gif", "", 0),
         120,
         60,
         {BannerShape::Picture, false, 60, 30}},
        {"picture beside, lower than the bar",
         look("a.bmp", "", 0),
         50,
         20,
         {BannerShape::Picture, false, 50, 30}},
        {"picture above", look("a.jpg", "x", 1), 120, 60, {BannerShape::Picture, true, 120, 60}},
        {"link only",
         look("", "www.a.cn", 0),
         0,
         0,
         {BannerShape::LinkOnly, true, 0, kLinkBannerHeight}},
        {"movie beside, no width", look("a.SWF", "", 0), 0, 0, {BannerShape::Movie, false, 88, 30}},
        {"movie above, height 3", look("a.swf", "", 1), 0, 0, {BannerShape::Movie, true, 0, 60}},
    };
    for (const auto& c : cases) {
        const BannerPlan p = planBanner(c.banner, 30, c.picW, c.picH);
        EXPECT_EQ(p.shape, c.plan.shape) << c.name;
        EXPECT_EQ(p.above, c.plan.above) << c.name;
        EXPECT_EQ(p.width, c.plan.width) << c.name;
        EXPECT_EQ(p.height, c.plan.height) << c.name;
    }
    BannerLook movie = look("m.swf", "", 1);
    movie.swfHeightSetting = 45;
    // A height setting other than 3, here 45, is used as the movie height directly.
    EXPECT_EQ(planBanner(movie, 30, 0, 0).height, 45);

    EXPECT_EQ(bannerLinkAddress(" www.a.cn "), "http://www.a.cn");
    EXPECT_EQ(bannerLinkAddress("HTTPS://a.cn"), "HTTPS://a.cn");
    EXPECT_EQ(bannerLinkAddress("  "), "");
}

TEST(WindowLook, ToolButtonPicturesCommandBarAndCatalogTabs) {
    EXPECT_EQ(toolButtonPictureFile("SpeedButton30"), "n30.bmp");
    EXPECT_EQ(toolButtonPictureFile("SpeedButton1"), "on1.bmp");
    // The leading "S" of the button name is not needed for the match.
    EXPECT_EQ(toolButtonPictureFile("peedButton30"), "n30.bmp");
    int files = 0;
    for (const ToolButtonPicture& b : toolButtonPictures())
        files += toolButtonPictureFile(b.button) == "n47.bmp";
    EXPECT_EQ(files, 1);
    EXPECT_EQ(toolButtonPictures().size(), 27u);

    const int widths[] = {20, 30, 10};
    // Three widths give these lefts, and an empty width list gives no lefts at all.
    EXPECT_EQ(commandButtonLefts(widths), (std::vector<int>{2, 26, 58}));
    EXPECT_TRUE(commandButtonLefts({}).empty());

    // The first tab reaches 4 to the left, the third to the control's right edge; all reach
    // 3 up and down to the control's height - 2.
    EXPECT_EQ(catalogTabFill({2, 2, 50, 20}, 0, 200, 400), (Rect{-2, -1, 57, 399}));
    EXPECT_EQ(catalogTabFill({52, 2, 50, 20}, 1, 200, 400), (Rect{52, -1, 53, 399}));
    EXPECT_EQ(catalogTabFill({102, 2, 50, 20}, 2, 200, 400), (Rect{102, -1, 97, 399}));
}
