#include <gtest/gtest.h>

#include "appearance/ad_schedule.h"
#include "shell/delphi_time.h"

using namespace qk;
using namespace qk::appearance;
using Phase = AdSchedule::Phase;

namespace {

AdSettings settings(int readTime, int nextTime) {
    AdSettings s;
    s.readTime = readTime;
    s.nextTime = nextTime;
    s.address = "http://ad/";
    return s;
}

// Minutes of ticks until the window shows; -1 when it does not within `limit`.
int ticksUntilShown(AdSchedule& a, int limit = 1000) {
    for (int i = 1; i <= limit; ++i)
        if (a.minuteTick()) return i;
    return -1;
}

} // namespace

TEST(AdSchedule, WhoSeesTheAdvertisement) {
    AdSettings s = settings(1, 60);
    s.readLevel = 2;
    EXPECT_TRUE(adRunsFor(s, false, 9)); // the author always
    EXPECT_TRUE(adRunsFor(s, true, 2));
    EXPECT_FALSE(adRunsFor(s, true, 3));
    s.address = "  ";
    EXPECT_FALSE(adRunsFor(s, false, 0));
}

TEST(AdSchedule, MinutesSinceTheLastShowing) {
    const double now = dtime::encode({2026, 5, 1, 12, 0, 0});
    EXPECT_EQ(minutesSinceShown("2026-05-01 11:15:00", now), 45);
    EXPECT_EQ(minutesSinceShown("2026-05-01 12:30:00", now), 30); // a clock set back counts too
    EXPECT_EQ(minutesSinceShown("2026-04-30 12:00:00", now), 1440);
    EXPECT_EQ(minutesSinceShown("", now), std::nullopt);
    EXPECT_EQ(minutesSinceShown("yesterday", now), std::nullopt);
}

TEST(AdSchedule, ReadingCountdownThenPauseAfterEachShowing) {
    AdSchedule a;
    a.start(settings(3, 60), std::nullopt); // never shown: reading countdown
    EXPECT_EQ(a.phase(), Phase::Reading);
    EXPECT_EQ(ticksUntilShown(a), 3);
    EXPECT_EQ(a.phase(), Phase::Shown);
    EXPECT_FALSE(a.minuteTick()); // nothing counts while the window is up

    a.windowClosed();
    EXPECT_EQ(a.phase(), Phase::Pause);
    EXPECT_EQ(a.pauseLeft(), 60);
    // The reading minutes counted once: after the pause the window shows at the next tick.
    EXPECT_EQ(ticksUntilShown(a), 61);
    a.windowClosed();
    EXPECT_EQ(ticksUntilShown(a), 61);
}

TEST(AdSchedule, StartsWithWhatIsLeftOfThePause) {
    const struct {
        int readTime, nextTime;
        std::optional<long long> since;
        Phase phase;
        int shownAfter;
    } cases[] = {
        {1, 60, 45, Phase::Pause, 15 + 1},        // 15 minutes of pause, then one reading minute
        {2, 60, 60, Phase::Reading, 2},           // the pause is over
        {2, 60, 500, Phase::Reading, 2},          //
        {0, 60, std::nullopt, Phase::Reading, 1}, // at least one tick
        {-4, 0, 3, Phase::Reading, 1},
    };
    for (const auto& c : cases) {
        AdSchedule a;
        a.start(settings(c.readTime, c.nextTime), c.since);
        EXPECT_EQ(a.phase(), c.phase) << c.readTime << "/" << c.nextTime;
        EXPECT_EQ(ticksUntilShown(a), c.shownAfter) << c.readTime << "/" << c.nextTime;
    }
}

TEST(AdSchedule, StoppedOrRestarted) {
    AdSchedule a;
    a.start(settings(1, 60), std::nullopt);
    a.stop();
    EXPECT_EQ(ticksUntilShown(a, 100), -1);
    a.windowClosed(); // a window closing after a stop starts nothing
    EXPECT_EQ(a.phase(), Phase::Off);
    // The book dialog's OK starts the timing again from the stored values.
    a.start(settings(5, 60), 10);
    EXPECT_EQ(a.pauseLeft(), 50);
}
