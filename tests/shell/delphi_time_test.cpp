/*
 * Checks the day-count time values (whole days since 1899-12-30, with the time of day as the
 * fraction) and their formatting pictures. It also covers parsing, the save step and half-even
 * rounding.
 */
#include <gtest/gtest.h>

#include "shell/delphi_time.h"

using namespace qk;

TEST(DelphiTime, EncodesKnownDates) {
    EXPECT_DOUBLE_EQ(dtime::encode({1899, 12, 30}), 0.0);
    // 1970-01-01 lies 25569 days after day zero; on the next line, noon adds half a day to 36526.
    EXPECT_DOUBLE_EQ(dtime::encode({1970, 1, 1}), 25569.0);
    EXPECT_DOUBLE_EQ(dtime::encode({2000, 1, 1, 12, 0, 0}), 36526.5);
}

TEST(DelphiTime, FormatsThePictures) {
    double t = dtime::encode({2026, 3, 7, 9, 5, 4, 32});
    EXPECT_EQ(dtime::formatStandard(t), "2026-03-07 09:05:04");
    // The picture puts the day before the month and zzz gives three-digit milliseconds, so 7 March
    // at 32 ms yields 0703 and 032.
    EXPECT_EQ(dtime::format(t, "yyyyddmmhhnnsszzz"), "20260703090504032");
    EXPECT_EQ(dtime::format(t, "yymmddhhnnss"), "260307090504");
}

TEST(DelphiTime, ParsesAndRejects) {
    double t = 0;
    ASSERT_TRUE(dtime::parseStandard("2026-03-07 09:05:04", t));
    EXPECT_EQ(dtime::formatStandard(t), "2026-03-07 09:05:04");
    // Slashes and one-digit parts are accepted, and a date without a time means midnight.
    ASSERT_TRUE(dtime::parseStandard("2026/3/7", t));
    EXPECT_EQ(dtime::formatStandard(t), "2026-03-07 00:00:00");
    EXPECT_FALSE(dtime::parseStandard("yesterday", t));
    EXPECT_FALSE(dtime::parseStandard("2026-13-01", t));
}

TEST(DelphiTime, SaveStepsAccumulateExactly) {
    double t = dtime::encode({2026, 1, 1});
    // A hundred added steps must land on the next midnight with no drift showing in the seconds.
    for (int i = 0; i < 100; ++i)
        t += dtime::kSaveStep;
    EXPECT_EQ(dtime::formatStandard(t), "2026-01-02 00:00:00");
}

TEST(DelphiTime, RoundsHalvesToEven) {
    struct Case {
        double in;
        long long out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.51, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(dtime::roundHalfEven(c.in), c.out) << c.in;
}
