#include <gtest/gtest.h>

#include "view/links/link_history.h"

using namespace qk::view;

TEST(LinkHistory, BackAndForward) {
    LinkHistory h;
    EXPECT_FALSE(h.back());
    EXPECT_FALSE(h.forward());
    h.record(10);
    h.record(20);
    h.record(30);
    EXPECT_EQ(h.back(), 20);
    EXPECT_EQ(h.back(), 10);
    EXPECT_EQ(h.forward(), 20);
    EXPECT_EQ(h.forward(), 30);
}

TEST(LinkHistory, WrapKeepsTheVisitsInTheRing) {
    LinkHistory h;
    for (int visit = 1; visit <= 52; ++visit)
        h.record(visit * 100);
    // Visits 1-50 went to slots 1-50, 51 to slot 0, 52 to slot 1.
    EXPECT_EQ(h.position(), 1);
    EXPECT_EQ(h.highWater(), 50);
    EXPECT_EQ(h.back(), 5100);
    EXPECT_EQ(h.back(), 5000);
    EXPECT_EQ(h.back(), 4900);
    for (int i = 0; i < 47; ++i)
        h.back();
    EXPECT_EQ(h.position(), 2);
    EXPECT_EQ(h.back(), 5200); // slot 1 now holds visit 52, not visit 1
    EXPECT_EQ(h.back(), 5100);
    // Forward from the high-water mark wraps to slot 0.
    LinkHistory f;
    for (int visit = 1; visit <= 50; ++visit)
        f.record(visit);
    EXPECT_EQ(f.forward(), 0);
}
