/*
 * Checks picture resizing for each kind of change, the toolbar button mappings, and finding a
 * short title line at the start of text.
 */
#include <gtest/gtest.h>

#include "view/gbk_literal.h"
#include "view/picture_sizing.h"

using namespace qk::view;

TEST(PictureSizing, ChangepicsizeCases) {
    // View 838 x 638: W = 800; H = 600 (w < 800) or 598.
    struct Case {
        // type selects the change, step its percentage, w and h the current size, and nw and nh
        // the expected result when changes is true.
        int type, step, w, h;
        bool changes;
        int nw, nh;
    } cases[] = {
        {1, 20, 100, 50, true, 120, 60},    {-1, 20, 120, 60, true, 96, 48},
        {3, 10, 400, 300, false, 0, 0},     // already fits: p would be 200
        {3, 10, 1600, 600, true, 800, 300}, // W/w = 0.5 < H/h
        {6, 0, 200, 100, true, 800, 400},   // fit width enlarges
        {5, 0, 100, 300, true, 200, 600},   {7, 0, 100, 100, false, 0, 0},
        {1, 20, 0, 10, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto s = changepicsize(c.type, c.step, c.w, c.h, 838, 638);
        EXPECT_EQ(s.has_value(), c.changes) << c.type << " " << c.w;
        if (s && c.changes) {
            EXPECT_EQ(s->width, c.nw);
            EXPECT_EQ(s->height, c.nh);
        }
    }
}

TEST(PictureSizing, ZoomInThenOutIs96Percent) {
    // Zooming in to 600 and back out gives 600 × 0.8 = 480, which is 96% of 500.
    auto in = changepicsize(1, 20, 500, 250, 838, 638);
    ASSERT_TRUE(in);
    auto out = changepicsize(-1, 20, in->width, in->height, 838, 638);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 480);
    EXPECT_EQ(out->height, 240);
}

TEST(PictureSizing, ButtonsMapToCalls) {
    EXPECT_EQ(pageSizeCall(PictureButton::ZoomIn), std::make_pair(1, 20));
    EXPECT_EQ(pageSizeCall(PictureButton::FitWhole), std::make_pair(3, 10));
    EXPECT_EQ(pageSizeCall(PictureButton::FitWidth), std::make_pair(6, 0));
    EXPECT_DOUBLE_EQ(pictureViewZoom(PictureButton::ZoomOut), 0.8);
    EXPECT_NE(pictureSizeScript({10, 20}).find("setAttribute('width','10')"), std::string::npos);
}

TEST(PictureSizing, TitleLine) {
    // The leading CRLF, two spaces and CRLF count as 1 + 2 + 1 = 4. The two Chinese characters
    // count as length 2.
    auto t = titleLine("\r\n  \r\n" + G("标题") + "\r\nbody", 20, 80);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->start, 4u); // CR LF counts as one
    EXPECT_EQ(t->length, 2u);
    EXPECT_FALSE(titleLine("a very long first line\r\nx", 5, 80));
    EXPECT_FALSE(titleLine("no break at all", 40, 80));
    EXPECT_TRUE(titleLine("short\r\n", 1, 80)); // limit below 2: the threshold counts
    // A 600-character line is refused even with a limit of 1000.
    EXPECT_FALSE(titleLine(std::string(600, 'x') + "\r\n", 1000, 80));
}
