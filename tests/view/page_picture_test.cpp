#include <gtest/gtest.h>

#include "view/page/page_picture.h"

TEST(PagePicture, PageTilesCoverTheWholePageWithoutShiftedSeams) {
    qk::view::TilePlan plan = qk::view::planPageTiles(1000, 2500, 400, 1000);
    EXPECT_EQ(plan.width, 1000);
    EXPECT_EQ(plan.height, 2500);
    ASSERT_EQ(plan.tiles.size(), 3u * 3u); // 1000/400+1 columns, 2500/1000+1 rows
    // The last column scrolls only to 600 and lands there.
    EXPECT_EQ(plan.tiles[2].scrollLeft, 600);
    EXPECT_EQ(plan.tiles[2].destX, 600);
    EXPECT_EQ(plan.tiles[8].scrollTop, 1500);
    for (const auto& t : plan.tiles) {
        EXPECT_LE(t.destX + 400, 1000);
        EXPECT_LE(t.destY + 1000, 2500);
    }
    // A page smaller than the view: one tile at the origin.
    qk::view::TilePlan small = qk::view::planPageTiles(300, 200, 800, 600);
    ASSERT_EQ(small.tiles.size(), 1u);
    EXPECT_EQ(small.tiles[0].scrollLeft, 0);
    EXPECT_TRUE(qk::view::planPageTiles(0, 10, 10, 10).tiles.empty());
    EXPECT_TRUE(qk::view::planPageTiles(10, 10, 0, 10).tiles.empty());
    // An endless page is cut where the picture could no longer be made.
    const qk::view::TilePlan tall = qk::view::planPageTiles(2000, 10'000'000, 1000, 800);
    EXPECT_EQ(tall.width, 2000);
    EXPECT_EQ(tall.height, 50'000);
    EXPECT_EQ(tall.tiles.back().scrollTop, 50'000 - 800);
    const qk::view::TilePlan wide = qk::view::planPageTiles(90'000, 500, 1000, 800);
    EXPECT_EQ(wide.width, qk::view::kMaxPictureSide);
    EXPECT_EQ(wide.height, 500);
}

TEST(PagePicture, PageToPictureRules) {
    using E = qk::view::PictureEligibility;
    EXPECT_EQ(qk::view::pageToPictureEligibility(1, 10, 100), E::outsideLink);
    EXPECT_EQ(qk::view::pageToPictureEligibility(0, 10, 100), E::convert);
    EXPECT_EQ(qk::view::pageToPictureEligibility(0, 10, 10), E::notAPage);
    EXPECT_EQ(qk::view::pageToPictureEligibility(0, 0, 100), E::notAPage);
    EXPECT_EQ(qk::view::pagePictureFileName(7), "convertjpg7.jpg");
}

