#pragma once

#include <optional>
#include <string_view>

#include "appearance/ad_settings.h"

// The advertisement window's timing (`readadcs`): a reading countdown of "readtime" minutes
// before the window shows, and a pause of "nexttime" minutes after each showing. The caller
// owns the clock: it calls minuteTick() once a minute and windowClosed() when the window has
// gone, so the rules run the same under a test's fake clock.
namespace qk::appearance {

// Whether the advertisement runs at all: never without an address; for a reader only when the
// reader's reading level is not above "readjb"; always for the author.
bool adRunsFor(const AdSettings& settings, bool readerMode, int readerLevel);

// Whole minutes (Delphi rounding) between the stored last showing ("yyyy-mm-dd hh:nn:ss",
// section "adwebtime" key "stime") and `now`; nullopt when the text holds no valid time.
std::optional<long long> minutesSinceShown(std::string_view storedTime, double now);

class AdSchedule {
public:
    enum class Phase { Off, Reading, Pause, Shown };

    // Starts the timing with the minutes since the last showing: the pause still left after
    // it, or the reading countdown when there is none (no valid time, or the pause is over).
    void start(const AdSettings& settings, std::optional<long long> minutesSince);
    void stop() { phase_ = Phase::Off; }

    // One minute passed. True when the window is to show now: the caller stores the time,
    // loads the page and later reports windowClosed().
    bool minuteTick();
    // The window closed: the pause of "nexttime" minutes starts.
    void windowClosed();

    Phase phase() const { return phase_; }
    int readingLeft() const { return readingLeft_; }
    int pauseLeft() const { return pauseLeft_; }

private:
    Phase phase_ = Phase::Off;
    int nextTime_ = 360;
    // The reading minutes count once per run: after a pause the window shows at the next tick.
    int readingLeft_ = 1;
    int pauseLeft_ = 0;
};

} // namespace qk::appearance
