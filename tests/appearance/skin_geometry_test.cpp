/*
 * Checks the skin geometry helpers with fixed inputs and traced outputs. It covers splitting a
 * metrics line into ten integer slots and packing them with button picture sizes, and reading a
 * custom skin INI over its defaults. It also covers placing frame pictures for a client size,
 * sizing a maximised frame, counting tiles, sizing banners and colouring gradient lines. The last
 * test covers the ad settings file, the ad page address and the ad pause.
 */
#include <gtest/gtest.h>

#include "appearance/ad_settings.h"
#include "appearance/skin_geometry.h"
#include "shell/display_settings.h"
#include "shell/ini_file.h"
#include "temp_env.h"

using namespace qk;
using namespace qk::appearance;

TEST(SkinGeometry, MetricsLineTakesNumbersFollowedByANonDigit) {
    // Each case pairs a line with the ten slots expected, unfilled slots being zero. A number only
    // counts once a non-digit follows it, so the final 255 with no comma after it is dropped and
    // slot 9 stays 0. Of twelve numbers only the first ten are kept, and "top=3;x" yields just the
    // 3 before the semicolon.
    const struct {
        const char* line;
        std::array<int, 10> slots;
    } cases[] = {
        {"4,4,4,10,34,58,6,255,255,255,", {4, 4, 4, 10, 34, 58, 6, 255, 255, 255}},
        {"4,4,4,10,34,58,6,255,255,255", {4, 4, 4, 10, 34, 58, 6, 255, 255, 0}},
        {"1 2 3 4 5 6 7 8 9 10 11 12 ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"top=3;x", {3}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseMetricsLine(c.line), c.slots) << c.line;

    // Picture sizes for the three buttons; the third button is expected as 20 by 20 below even
    // though its picture is 9 by 9.
    const std::array<Rect, 3> sizes{Rect{0, 0, 16, 14}, Rect{0, 0, 16, 14}, Rect{0, 0, 9, 9}};
    SkinMetrics m = packSkinMetrics(parseMetricsLine("4,4,4,10,34,58,6,255,255,255,"), sizes);
    // Slot 3 (10) gives the first button's left and slot 0 (4) its top, with the width and height
    // taken from sizes[0]; slot 6 is the title top and slots 7 to 9 the title colour.
    EXPECT_EQ(m.buttons[0], (Rect{10, 4, 16, 14}));
    EXPECT_EQ(m.buttons[1].left, 34);
    EXPECT_EQ(m.buttons[2], (Rect{58, 4, 20, 20}));
    EXPECT_EQ(m.titleTop, 6);
    EXPECT_EQ(m.titleColor, winRgb(255, 255, 255));
    // Without the trailing comma the blue slot reads 0, so the colour becomes winRgb(255, 255, 0).
    m = packSkinMetrics(parseMetricsLine("4,4,4,10,34,58,6,255,255,255"), sizes);
    EXPECT_EQ(m.titleColor, winRgb(255, 255, 0));
}

TEST(SkinGeometry, CustomSkinFileDefaultsAndBadValues) {
    SkinMetrics d = customSkinDefaults();
    EXPECT_EQ(d.titleTop, 6);
    EXPECT_EQ(d.titleColor, 0u);
    // Default buttons sit 14 pixels apart (lefts 4, 18 and 32), each 10 by 10 at top 4.
    EXPECT_EQ(d.buttons[0], (Rect{4, 4, 10, 10}));
    EXPECT_EQ(d.buttons[1], (Rect{18, 4, 10, 10}));
    EXPECT_EQ(d.buttons[2], (Rect{32, 4, 10, 10}));

    // "top=x" is not a number, so the title top keeps its default of 6, while "color=255" is taken
    // as the title colour.
    IniFile pf = IniFile::parse("[bt]\r\ntop=x\r\ncolor=255\r\n[button]\r\ntop=2\r\nbuttom=20\r\n"
                                "[img9]\r\nleft=50\r\nright=oops\r\n");
    SkinMetrics m = customSkinMetrics(pf, d);
    EXPECT_EQ(m.titleTop, 6);
    EXPECT_EQ(m.titleColor, 255u);
    // The [button] section gives every checked button top 2 and height 20 − 2 = 18 from "buttom".
    // Left and width stay as they were. For the third button the width is right − left = 42 − 50 =
    // −8, and no clamp is applied.
    EXPECT_EQ(m.buttons[0], (Rect{4, 2, 10, 18}));
    // The right edge stays where it was (42) when "right" is not a number.
    EXPECT_EQ(m.buttons[2], (Rect{50, 2, -8, 18}));
}

TEST(SkinGeometry, FrameLayoutForAClientSize) {
    FrameSizes s{};
    s[0] = {0, 0, 120, 30}; // 1
    s[5] = {0, 0, 80, 30};  // 6
    s[9] = {0, 0, 6, 8};    // 10
    s[10] = {0, 0, 7, 8};   // 11
    // Worked layout for 800×600. The bottom corners sit at y 600 − 8 = 592, the right corner at x
    // 800 − 7 = 793, and the side strips run from y 30 for 600 − 30 − 8 = 562. The top strip spans
    // 800 − 120 − 80 = 600 from x 120, and the bottom strip spans 800 − 6 − 7 = 787 from x 6.
    FrameLayout f = layoutFrame(s, 800, 600);
    EXPECT_EQ(f.pictures[9], (Rect{0, 592, 6, 8}));
    EXPECT_EQ(f.pictures[10], (Rect{793, 592, 7, 8}));
    EXPECT_EQ(f.pictures[2], (Rect{0, 30, 6, 562}));
    EXPECT_EQ(f.pictures[3], (Rect{793, 30, 7, 562}));
    EXPECT_EQ(f.pictures[1], (Rect{120, 0, 600, 30}));
    EXPECT_EQ(f.block, (Rect{720, 0, 80, 30}));
    EXPECT_EQ(f.pictures[4], (Rect{6, 592, 787, 8}));
    EXPECT_EQ(f.content, (Rect{6, 30, 787, 562}));
    EXPECT_EQ(f.title.left, 2);
    // The title starts 2 in and is 800 − 4 = 796 wide.
    EXPECT_EQ(f.title.width, 796);
}

TEST(SkinGeometry, MaximisedFrameLeavesTheDesktopsPanelsOrThirtyPixels) {
    const Rect screen{0, 0, 1366, 768};
    // Nothing reserved: the client height is the height - 30.
    EXPECT_EQ(maximisedFrame(screen, screen), (Rect{0, 0, 1366, 738}));
    // An empty work area is treated like a work area equal to the screen: 768 − 30 = 738.
    EXPECT_EQ(maximisedFrame(screen, Rect{}), (Rect{0, 0, 1366, 738}));
    // A panel at the top or bottom: the free work area.
    EXPECT_EQ(maximisedFrame(screen, Rect{0, 27, 1366, 741}), (Rect{0, 27, 1366, 741}));
}

TEST(SkinGeometry, TilesBannerAndGradient) {
    // Round(H/h + 0.5) with halves to even: 100/50 + 0.5 = 2.5 rounds to 2, so rows 0..2.
    EXPECT_EQ(tileGrid(100, 100, 50, 50).rows, 3);
    EXPECT_EQ(tileGrid(130, 100, 40, 30).columns, 5); // 3.75 -> 4, columns 0..4
    // A zero tile width gives zero rows as well, instead of dividing by zero.
    EXPECT_EQ(tileGrid(100, 100, 0, 10).rows, 0);

    // 60 equals the 120 scaled by 30 / 60; a first argument of 20 gives 120 unscaled, and a zero
    // last argument falls back to 88.
    EXPECT_EQ(bannerWidthBeside(0, 30, 60, 120), 60);
    EXPECT_EQ(bannerWidthBeside(20, 30, 60, 120), 120);
    EXPECT_EQ(bannerWidthBeside(0, 30, 20, 0), 88);
    // A setting of 3 stands for a height of 60, while 5 is used as the height itself.
    EXPECT_EQ(swfBannerHeight(3), 60);
    EXPECT_EQ(swfBannerHeight(5), 5);

    auto lines = gradientLines(100, {0, 0, 0}, {100, 100, 100}, 2);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[1], (Rgb{2, 2, 2}));
    EXPECT_EQ(lines[50], (Rgb{100, 100, 100}));
    EXPECT_EQ(lines[51], (Rgb{102, 102, 102}));
    EXPECT_EQ(lines[52], (Rgb{100, 100, 100}));
    EXPECT_EQ(lines[100], (Rgb{4, 4, 4}));
    auto one = gradientLines(10, {0, 50, 0}, {100, 0, 0}, 0); // mode 0 counts as 1
    EXPECT_EQ(one[1], (Rgb{10, 45, 0}));
    EXPECT_EQ(one[10], (Rgb{100, 0, 0}));
}

TEST(AdSettings, AddressRuleAndDefaults) {
    // The book and user ids are joined with "&" when the address already has a "?", otherwise with
    // "?", and the user id is percent-encoded.
    EXPECT_EQ(adPageAddress("a.asp?x=1", "12", "tom"), "a.asp?x=1&qkbkid=12&qkuseid=tom");
    EXPECT_EQ(adPageAddress("http://h/ad.asp", "12", "tom"),
              "http://h/ad.asp?qkbkid=12&qkuseid=tom");
    EXPECT_EQ(adPageAddress("a.asp", "1", "a&b=c"), "a.asp?qkbkid=1&qkuseid=a%26b%3Dc");

    qktest::TempDir dir;
    const auto file = dir.path() / "txtinifile.ini";
    // "abc" is not a number and falls back to 360, and a negative readjb comes back as 0. readTime
    // and closeTime are not written and take 1 and 5, and the address is trimmed of blanks.
    writeinifile(file, "adset", "nexttime", "abc");
    writeinifile(file, "adset", "readjb", "-3");
    writeinifile(file, "adset", "adweb", " http://ad/ ");
    AdSettings s = readAdSettings(file);
    EXPECT_EQ(s.readTime, 1);
    EXPECT_EQ(s.nextTime, 360);
    EXPECT_EQ(s.readLevel, 0);
    EXPECT_EQ(s.closeTime, 5);
    EXPECT_EQ(s.address, "http://ad/");

    // The result is the pause minus the second value (60 − 45 = 15); no second value, or one that
    // reaches the pause, gives no result.
    EXPECT_EQ(adPauseLeft(60, std::nullopt), std::nullopt);
    EXPECT_EQ(adPauseLeft(60, 60), std::nullopt);
    EXPECT_EQ(adPauseLeft(60, 45), 15);
}
