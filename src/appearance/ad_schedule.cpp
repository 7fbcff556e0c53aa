/*
 * Decides whether the advertisement runs and drives its timing as a small state machine. start
 * picks Pause or Reading from the minutes since the last showing. minuteTick counts one minute
 * down in either phase, and windowClosed moves Shown into Pause; ticks do nothing in Shown or Off.
 */
#include "appearance/ad_schedule.h"

#include <cmath>

#include "shell/delphi_time.h"
#include "shell/gbk.h"

namespace qk::appearance {

bool adRunsFor(const AdSettings& settings, bool readerMode, int readerLevel) {
    if (gbk::trim(settings.address).empty()) return false;
    // Example with readLevel 5: a reader at level 5 sees it, one at level 6 does not; the author
    // always does.
    return !readerMode || readerLevel <= settings.readLevel;
}

std::optional<long long> minutesSinceShown(std::string_view storedTime, double now) {
    double shown = 0;
    if (!dtime::parseStandard(gbk::trim(storedTime), shown)) return std::nullopt;
    // The day difference times 1440 gives minutes, e.g. 0.25 days gives 360; fabs makes a stored
    // time after now count the same.
    return dtime::roundHalfEven(std::fabs(now - shown) * 1440.0);
}

void AdSchedule::start(const AdSettings& settings, std::optional<long long> minutesSince) {
    nextTime_ = settings.nextTime;
    readingLeft_ = settings.readTime;
    pauseLeft_ = 0;
    phase_ = Phase::Reading;
    // Example: nextTime 360 with 100 minutes since gives Pause with 260 left.
    if (auto left = adPauseLeft(settings.nextTime, minutesSince)) {
        pauseLeft_ = *left;
        phase_ = Phase::Pause;
    }
}

bool AdSchedule::minuteTick() {
    switch (phase_) {
    case Phase::Reading:
        // readingLeft_ is never reset, so after a pause it falls from 0 to -1 at the first tick
        // and the window shows at once.
        if (--readingLeft_ > 0) return false;
        phase_ = Phase::Shown;
        return true;
    case Phase::Pause:
        if (--pauseLeft_ <= 0) phase_ = Phase::Reading;
        return false;
    case Phase::Off:
    case Phase::Shown:
        break;
    }
    return false;
}

void AdSchedule::windowClosed() {
    if (phase_ != Phase::Shown) return;
    // The pause length is the nextTime captured by start.
    pauseLeft_ = nextTime_;
    phase_ = Phase::Pause;
}

} // namespace qk::appearance
