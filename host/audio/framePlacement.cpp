#include "host/audio/framePlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The grid's loop: an eighth of each report's error moves the phase, a
// 256th of it the period, which settles within a hundred refreshes without
// overshoot and leaves a report 2 ms late a quarter of a millisecond.
constexpr std::int64_t phaseShare = 8;
constexpr std::int64_t periodShare = 256;
// The midpoint goes on along the line's slope, and the line drags it only
// once it stands this far off: the line's own scatter under reports 2 ms
// late (a few tenths of a millisecond while the line is young, slow) then
// never moves it to and fro, while the 2.4 ms between the frames' places
// in a 60 Hz display's period stay well apart.
constexpr double playNs = 500'000;
// A reading of the show's clock this far off the midpoint's course is a
// jump (a pause, a restarted clock): the line starts again from it.
constexpr double clockJumpNs = 20'000'000;
// A gap of more refreshes than this (a hidden page, a stalled display)
// starts the grid again where the next report is.
constexpr std::int64_t longestGapRefreshes = 8;
// A learnt period is checked against the median of the latest intervals
// between reports (a long task's or a hidden page's few long intervals do
// not move it, and the scatter of reports up to 2 ms late moves it by a
// fifth of a millisecond): a display that changed its rate (a window moved
// to another screen, a phone's adaptive refresh) leaves the grid locked to
// a part or a multiple of its new period, which the loop alone would keep.
// Off by more than this share (a seventh: 144 Hz against 120 is more), the
// period is learnt again from the median.
constexpr double learntPeriodPlay = 1.0 / 7;
// A known period stays within this share of the mode's (a 64th: display
// clocks run a few parts in a thousand off their rate), however the
// reports pull it: presents that stop waiting for the retrace (a hidden
// window, a driver's setting) would otherwise draw it down to nothing.
constexpr std::int64_t knownPeriodPlayShare = 64;

} // namespace

std::int64_t FramePlacement::place(std::int64_t refreshNs, std::int64_t showNs) {
    if (nominalNs_ == 0 && displayRateChanged(refreshNs)) {
        startAgain(refreshNs, showNs);
        return std::llround(limitNs_);
    }
    const std::int64_t steps = stepsTo(refreshNs);
    if (steps == 0 || steps > longestGapRefreshes) {
        startAgain(refreshNs, showNs);
        return std::llround(limitNs_);
    }
    followGrid(refreshNs, steps);
    refresh_ += steps;
    // The midpoint's course, and where it puts the show's clock now.
    const double heldNs = limitNs_ + static_cast<double>(steps) * limitStepNs_;
    if (std::abs(static_cast<double>(showNs) - (heldNs - limitStepNs_ / 2)) > clockJumpNs) {
        startAgain(refreshNs, showNs);
        return std::llround(limitNs_);
    }
    readings_[nextReading_] = {refresh_, showNs};
    nextReading_ = (nextReading_ + 1) % readings;
    readingCount_ = std::min(readingCount_ + 1, readings);
    const Line line = fitLine();
    const double estimateNs = line.atLatestNs + line.perRefreshNs / 2;
    const double courseNs = limitNs_ + static_cast<double>(steps) * line.perRefreshNs;
    if (readingCount_ == 2) {
        limitNs_ = estimateNs; // the first line starts the course
    } else {
        limitNs_ = std::clamp(courseNs, estimateNs - playNs, estimateNs + playNs);
    }
    limitStepNs_ = line.perRefreshNs;
    return std::llround(limitNs_);
}

std::int64_t FramePlacement::nextRefreshNs() const {
    return started_ && periodNs_ > 0 ? gridNs_ + periodNs_ : 0;
}

std::int64_t FramePlacement::nextLimitNs() const {
    return started_ ? std::llround(limitNs_ + limitStepNs_) : 0;
}

std::int64_t FramePlacement::stepsTo(std::int64_t refreshNs) {
    if (!started_) {
        return 0;
    }
    const std::int64_t sinceNs = refreshNs - gridNs_;
    if (periodNs_ == 0 && sinceNs > 0) {
        periodNs_ = sinceNs;
    }
    if (periodNs_ == 0) {
        return 0;
    }
    return std::max<std::int64_t>(1, (sinceNs + periodNs_ / 2) / periodNs_);
}

void FramePlacement::followGrid(std::int64_t refreshNs, std::int64_t steps) {
    const std::int64_t predictedNs = gridNs_ + steps * periodNs_;
    const std::int64_t errorNs = refreshNs - predictedNs;
    gridNs_ = predictedNs + errorNs / phaseShare;
    periodNs_ += errorNs / (steps * periodShare);
    if (nominalNs_ > 0) {
        const std::int64_t bandNs = nominalNs_ / knownPeriodPlayShare;
        periodNs_ = std::clamp(periodNs_, nominalNs_ - bandNs, nominalNs_ + bandNs);
    }
}

// Least squares over the readings, about the latest, so that the sums
// stay small however long the show has run.
FramePlacement::Line FramePlacement::fitLine() const {
    const Reading& latest = readings_[(nextReading_ + readings - 1) % readings];
    const auto count = static_cast<double>(readingCount_);
    double sumX = 0;
    double sumY = 0;
    for (std::size_t i = 0; i < readingCount_; ++i) {
        sumX += static_cast<double>(readings_[i].refresh - latest.refresh);
        sumY += static_cast<double>(readings_[i].showNs - latest.showNs);
    }
    const double meanX = sumX / count;
    const double meanY = sumY / count;
    double sumXx = 0;
    double sumXy = 0;
    for (std::size_t i = 0; i < readingCount_; ++i) {
        const double x = static_cast<double>(readings_[i].refresh - latest.refresh) - meanX;
        const double y = static_cast<double>(readings_[i].showNs - latest.showNs) - meanY;
        sumXx += x * x;
        sumXy += x * y;
    }
    const double slope = sumXx > 0 ? sumXy / sumXx : static_cast<double>(periodNs_);
    return {static_cast<double>(latest.showNs) + meanY - slope * meanX, slope};
}

void FramePlacement::startAgain(std::int64_t refreshNs, std::int64_t showNs) {
    started_ = true;
    gridNs_ = refreshNs;
    ++refresh_;
    readings_[0] = {refresh_, showNs};
    nextReading_ = 1;
    readingCount_ = 1;
    limitNs_ = static_cast<double>(showNs + periodNs_ / 2);
    limitStepNs_ = static_cast<double>(periodNs_);
}

bool FramePlacement::displayRateChanged(std::int64_t refreshNs) {
    const std::int64_t intervalNs = refreshNs - lastReportNs_;
    lastReportNs_ = refreshNs;
    if (!started_ || periodNs_ == 0) {
        return false;
    }
    intervals_[nextInterval_] = intervalNs;
    nextInterval_ = (nextInterval_ + 1) % checkedIntervals;
    intervalCount_ = std::min(intervalCount_ + 1, checkedIntervals);
    if (intervalCount_ < checkedIntervals) {
        return false;
    }
    std::array<std::int64_t, checkedIntervals> sorted = intervals_;
    std::nth_element(sorted.begin(), sorted.begin() + checkedIntervals / 2, sorted.end());
    const auto medianNs = static_cast<double>(sorted[checkedIntervals / 2]);
    if (std::abs(medianNs - static_cast<double>(periodNs_)) <=
        learntPeriodPlay * static_cast<double>(periodNs_)) {
        return false;
    }
    periodNs_ = std::llround(medianNs);
    intervalCount_ = 0;
    return true;
}
