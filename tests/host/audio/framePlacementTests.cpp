// Which frame each refresh of a simulated display shows: displays at the
// usual rates, refreshes reported late by up to two milliseconds, and a
// show clock that runs off the display's, as the sound steers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/audio/framePlacement.h"
#include "host/audio/showClock.h"

namespace {

constexpr std::int64_t secondNs = 1'000'000'000;
constexpr std::int64_t showFramesPerSecond = virtualTime::framesPerSecond;
constexpr int simulatedSeconds = 20;
// The grid and the offset settle within a second; the pattern is judged
// from there on.
constexpr int settlingSeconds = 1;

struct Display {
    double hz;
    std::int64_t lateNs;     // each report up to this late
    double showDriftPpm;     // how much faster the show's clock runs
    bool periodKnown;        // the window knows the mode's rate; the page learns it
    std::int64_t phaseNs;    // where the show's clock starts in the display's period
    bool showClockOwnJitter; // the show's clock read apart from the report (the page)
};

std::string describe(const Display& d) {
    return std::to_string(d.hz) + " Hz, late up to " + std::to_string(d.lateNs) + " ns, drift " +
           std::to_string(d.showDriftPpm) + " ppm, phase " + std::to_string(d.phaseNs) +
           (d.periodKnown ? ", period known" : ", period learnt");
}

// The same numbers on every run: a fixed linear congruential sequence.
class Lateness {
public:
    explicit Lateness(std::int64_t mostNs) : mostNs_(mostNs) {}
    std::int64_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return mostNs_ == 0 ? 0 : static_cast<std::int64_t>((state_ >> 33) % (mostNs_ + 1));
    }

private:
    std::uint64_t state_ = 1;
    std::int64_t mostNs_;
};

std::int64_t frameDueNs(std::int64_t number) {
    return static_cast<std::int64_t>(
        showClock::nanosecondsFromUnits(static_cast<ClockUnits>(number) * virtualTime::frameUnits));
}

// The number of the newest frame due by `limitNs` on the show's clock.
std::int64_t newestDue(std::int64_t limitNs) {
    std::int64_t number = limitNs * showFramesPerSecond / secondNs;
    while (frameDueNs(number + 1) <= limitNs) {
        ++number;
    }
    while (number > 0 && frameDueNs(number) > limitNs) {
        --number;
    }
    return number;
}

// The frame each refresh shows, from the settled second on.
std::vector<std::int64_t> framesShown(const Display& d) {
    const double periodNs = static_cast<double>(secondNs) / d.hz;
    FramePlacement placement(d.periodKnown ? static_cast<std::int64_t>(periodNs) : 0);
    Lateness late(d.lateNs);
    Lateness showJitter(d.showClockOwnJitter ? d.lateNs : 0);
    const int refreshes = static_cast<int>(d.hz * simulatedSeconds);
    std::vector<std::int64_t> shown;
    for (int k = 0; k < refreshes; ++k) {
        const auto trueNs = static_cast<std::int64_t>(k * periodNs);
        const std::int64_t reportedNs = trueNs + late.next();
        const std::int64_t readAtNs =
            d.showClockOwnJitter ? trueNs + showJitter.next() : reportedNs;
        const auto showNs = static_cast<std::int64_t>(
            static_cast<double>(readAtNs) * (1 + d.showDriftPpm / 1e6) + d.phaseNs);
        const std::int64_t limit = placement.place(reportedNs, showNs);
        if (k >= d.hz * settlingSeconds) {
            shown.push_back(newestDue(limit));
        }
    }
    return shown;
}

std::vector<std::int64_t> advances(const std::vector<std::int64_t>& shown) {
    std::vector<std::int64_t> steps;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        steps.push_back(shown[i] - shown[i - 1]);
    }
    return steps;
}

// Evenly spread: any two runs of the same number of refreshes move on by
// numbers of frames that differ by one at most.
bool balanced(const std::vector<std::int64_t>& steps, std::size_t longestRun) {
    for (std::size_t run = 1; run <= longestRun && run <= steps.size(); ++run) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < run; ++i) {
            sum += steps[i];
        }
        std::int64_t least = sum;
        std::int64_t most = sum;
        for (std::size_t i = run; i < steps.size(); ++i) {
            sum += steps[i] - steps[i - run];
            least = std::min(least, sum);
            most = std::max(most, sum);
        }
        if (most - least > 1) {
            return false;
        }
    }
    return true;
}

// Frames between one drop and the next.
std::vector<std::int64_t> dropSpacing(const std::vector<std::int64_t>& shown) {
    std::vector<std::int64_t> spacing;
    std::int64_t lastDropped = -1;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        for (std::int64_t dropped = shown[i - 1] + 1; dropped < shown[i]; ++dropped) {
            if (lastDropped >= 0) {
                spacing.push_back(dropped - lastDropped);
            }
            lastDropped = dropped;
        }
    }
    return spacing;
}

constexpr std::int64_t twoMsLate = 2'000'000;
// Where a frame falls due halfway between two refreshes of a 70 Hz display.
constexpr std::int64_t midway70Ns = secondNs / 70 / 2;

const std::vector<Display>& displays() {
    static const std::vector<Display> all = [] {
        std::vector<Display> list;
        for (double hz : {60.0, 59.94, 70.0, 75.0, 120.0, 140.0, 144.0}) {
            for (std::int64_t late : {std::int64_t{0}, twoMsLate}) {
                for (double drift : {0.0, 300.0, -300.0}) {
                    for (std::int64_t phase :
                         {std::int64_t{0}, midway70Ns, std::int64_t{3'300'000}}) {
                        list.push_back({hz, late, drift, true, phase, false});
                        list.push_back({hz, late, drift, false, phase, true});
                    }
                }
            }
        }
        return list;
    }();
    return all;
}

TEST(FramePlacement, NeverGoesBackAndSpreadsDropsAndHoldsEvenly) {
    for (const Display& d : displays()) {
        const std::vector<std::int64_t> steps = advances(framesShown(d));
        ASSERT_FALSE(steps.empty());
        const auto [fewest, most] = std::minmax_element(steps.begin(), steps.end());
        // The show's frames a second on the display's clock.
        const double showRate = showFramesPerSecond * (1 + d.showDriftPpm / 1e6);
        if (d.hz < showRate) {
            // Every refresh a new frame, and never two dropped in a row.
            EXPECT_EQ(*fewest, 1) << describe(d);
            EXPECT_LE(*most, 2) << describe(d);
        } else {
            // Every frame shown: held, never skipped, never shown again.
            EXPECT_GE(*fewest, 0) << describe(d);
            EXPECT_LE(*most, 1) << describe(d);
        }
        // Over a run of up to three of the slowest display's cycles.
        EXPECT_TRUE(balanced(steps, 21)) << describe(d);
    }
}

TEST(FramePlacement, SixtyHertzDropsExactlyOneFrameInSeven) {
    for (const Display& d : displays()) {
        if (d.hz != 60.0 || d.showDriftPpm != 0) {
            continue;
        }
        const std::vector<std::int64_t> spacing = dropSpacing(framesShown(d));
        ASSERT_GT(spacing.size(), std::size_t{100}) << describe(d);
        for (std::int64_t frames : spacing) {
            ASSERT_EQ(frames, 7) << describe(d);
        }
    }
}

TEST(FramePlacement, SeventyHertzShowsEveryFrameOnceAndFasterHoldsEachOneOrTwo) {
    struct Case {
        double hz;
        std::int64_t fewestRefreshes, mostRefreshes;
    };
    for (const Case c :
         {Case{70, 1, 1}, Case{75, 1, 2}, Case{120, 1, 2}, Case{140, 2, 2}, Case{144, 2, 3}}) {
        for (const Display& d : displays()) {
            if (d.hz != c.hz || d.showDriftPpm != 0) {
                continue;
            }
            const std::vector<std::int64_t> shown = framesShown(d);
            std::vector<std::int64_t> holds;
            std::int64_t run = 0;
            for (std::size_t i = 1; i < shown.size(); ++i) {
                ++run;
                if (shown[i] != shown[i - 1]) {
                    holds.push_back(run);
                    run = 0;
                }
            }
            holds.erase(holds.begin()); // the first frame's hold began before the count
            const auto [fewest, most] = std::minmax_element(holds.begin(), holds.end());
            EXPECT_EQ(*fewest, c.fewestRefreshes) << describe(d);
            EXPECT_EQ(*most, c.mostRefreshes) << describe(d);
        }
    }
}

TEST(FramePlacement, AGapStartsThePhaseAgainAndAClockJumpIsTakenAtOnce) {
    constexpr std::int64_t periodNs = secondNs / 60;
    FramePlacement placement(periodNs);
    std::int64_t at = 0;
    for (int k = 0; k < 60; ++k, at += periodNs) {
        placement.place(at, at);
    }
    EXPECT_EQ(placement.nextRefreshNs(), at);
    // A second hidden, and the show's clock stood still (paused) meanwhile.
    at += secondNs;
    const std::int64_t showNs = at - secondNs;
    EXPECT_EQ(placement.place(at, showNs), showNs + periodNs / 2);
    EXPECT_EQ(placement.nextRefreshNs(), at + periodNs);
    // The show's clock jumps ahead within the run (a restarted wall clock).
    at += periodNs;
    EXPECT_EQ(placement.place(at, showNs + secondNs), showNs + secondNs + periodNs / 2);
}

// A display that changes its rate mid-run (a window dragged to another
// screen, a phone's adaptive refresh), the period learnt as the page
// learns it: each frame at the new rate as at that rate from the start.
TEST(FramePlacement, ALearntPeriodFollowsADisplayThatSlowsOrSpeedsUp) {
    for (const auto& [fromHz, toHz] : {std::pair{90.0, 60.0}, std::pair{144.0, 60.0},
                                       std::pair{120.0, 90.0}, std::pair{60.0, 144.0}}) {
        SCOPED_TRACE(std::to_string(fromHz) + " Hz to " + std::to_string(toHz) + " Hz");
        FramePlacement placement;
        std::int64_t at = 0;
        for (int k = 0; k < 10 * fromHz; ++k) {
            at += static_cast<std::int64_t>(secondNs / fromHz);
            placement.place(at, at);
        }
        const auto toNs = static_cast<std::int64_t>(secondNs / toHz);
        std::vector<std::int64_t> shown;
        for (int k = 0; k < 15 * toHz; ++k) {
            at += toNs;
            const std::int64_t limit = placement.place(at, at);
            if (k >= 2 * toHz) { // the new rate learnt, the pattern judged
                shown.push_back(newestDue(limit));
            }
        }
        EXPECT_NEAR(static_cast<double>(placement.periodNs()), static_cast<double>(toNs), 1e4);
        const std::vector<std::int64_t> steps = advances(shown);
        const auto [fewest, most] = std::minmax_element(steps.begin(), steps.end());
        if (toHz < showFramesPerSecond) {
            EXPECT_EQ(*fewest, 1); // never a frame shown twice
            EXPECT_LE(*most, 2);
        } else {
            EXPECT_LE(*most, 1);
        }
        EXPECT_TRUE(balanced(steps, 21));
    }
}

// The window takes a present's return for its refresh. Presents that stop
// waiting for the retrace (a hidden window, a driver's setting) return
// just after the draw made ahead of the refresh the grid expects: the
// known period must not follow them down, and once presents wait again
// the pattern is the display's.
TEST(FramePlacement, PresentsThatStopWaitingLeaveAKnownPeriodBe) {
    constexpr std::int64_t periodNs = secondNs / 60;
    constexpr std::int64_t drawAheadNs = 4'000'000;
    FramePlacement placement(periodNs);
    std::int64_t at = 0;
    placement.place(at, at);
    for (int k = 0; k < 10 * 60; ++k) {
        at = placement.nextRefreshNs() - drawAheadNs;
        placement.place(at, at);
    }
    EXPECT_NEAR(static_cast<double>(placement.periodNs()), static_cast<double>(periodNs),
                static_cast<double>(periodNs) / 50);
    std::vector<std::int64_t> shown;
    for (int k = 0; k < 10 * 60; ++k) {
        at = (at / periodNs + 1) * periodNs; // the display's own refreshes again
        const std::int64_t limit = placement.place(at, at);
        if (k >= 2 * 60) {
            shown.push_back(newestDue(limit));
        }
    }
    for (std::int64_t frames : dropSpacing(shown)) {
        ASSERT_EQ(frames, 7);
    }
}

} // namespace
