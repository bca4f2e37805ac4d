// Which frame each display refresh shows. A frame goes to the refresh
// nearest its due time on the show's clock: each refresh shows the newest
// frame due before the midpoint between it and the next. At 60 Hz two of
// every seven frames share a refresh and the earlier is dropped, evenly;
// at 70 Hz each frame has a refresh of its own; faster, each frame is held
// for as many refreshes as fall nearest it.
//
// Refreshes are reported late now and then (a present that returns a
// millisecond or two after the retrace, a browser's busy frame), and the
// show's clock runs a little off the display's (the sound steers it), so
// the rule works from estimates: a refresh grid (its period and phase,
// locked to the reports with small gains) that numbers the refreshes, and
// the show's clock at each numbered refresh as the straight line through
// the latest readings, whose slope follows the drift. The midpoint goes on
// along that slope and the line drags it only once it stands half a
// millisecond off, so the line's own scatter does not move a frame due
// close to the midpoint to and fro between two refreshes. Pure arithmetic:
// the window and the page feed it their own clocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class FramePlacement {
public:
    // `nominalPeriodNs` is the display's refresh period as its mode gives
    // it, or 0 when unknown: then the first interval between reports
    // starts the estimate.
    explicit FramePlacement(std::int64_t nominalPeriodNs = 0)
        : nominalNs_(nominalPeriodNs), periodNs_(nominalPeriodNs) {}

    // A refresh at `refreshNs` on the display's clock, the show's clock
    // reading `showNs` then (both in nanoseconds, the show's from its
    // start). Returns the latest due time, on the show's clock, of a frame
    // this refresh may show: the presenter shows the newest frame due no
    // later, if it has not shown it already.
    std::int64_t place(std::int64_t refreshNs, std::int64_t showNs);

    // When the next refresh is expected on the display's clock, and the
    // latest due time of a frame it may show as the midpoint's course goes
    // on: for a presenter that draws a frame before its refresh. 0 before
    // the first report (and the refresh 0 too before the second without a
    // nominal period).
    std::int64_t nextRefreshNs() const;
    std::int64_t nextLimitNs() const;
    std::int64_t periodNs() const { return periodNs_; }

    // The show's clock read at this many refreshes makes the line: some
    // seconds, for a slope that barely moves the midpoint's course.
    static constexpr std::size_t readings = 1024;

private:
    struct Reading {
        std::int64_t refresh; // the refresh's number
        std::int64_t showNs;
    };
    struct Line {
        double atLatestNs; // the show's clock at the latest refresh
        double perRefreshNs;
    };

    // Refreshes since the last report by the grid, 0 to start again.
    std::int64_t stepsTo(std::int64_t refreshNs);
    void followGrid(std::int64_t refreshNs, std::int64_t steps);
    Line fitLine() const;
    void startAgain(std::int64_t refreshNs, std::int64_t showNs);
    // For a learnt period: keeps the report's interval from the one
    // before, and learns the period again (true) where the latest
    // intervals say the display's rate is another.
    bool displayRateChanged(std::int64_t refreshNs);

    static constexpr std::size_t checkedIntervals = 32;
    std::array<std::int64_t, checkedIntervals> intervals_{};
    std::size_t intervalCount_ = 0;
    std::size_t nextInterval_ = 0;
    std::int64_t lastReportNs_ = 0;

    std::int64_t nominalNs_; // 0: the period is learnt
    std::int64_t periodNs_;
    std::int64_t gridNs_ = 0;  // the estimated time of the latest refresh
    std::int64_t refresh_ = 0; // the latest refresh's number
    std::array<Reading, readings> readings_{};
    std::size_t readingCount_ = 0;
    std::size_t nextReading_ = 0;
    double limitNs_ = 0;     // the midpoint last used, on the show's clock
    double limitStepNs_ = 0; // and how far it went on at that refresh
    bool started_ = false;
};
