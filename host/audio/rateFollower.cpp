#include "host/audio/rateFollower.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How much of each new reading of the buffer enters the steering: the
// device takes its samples in bursts, which this evens out over a few frames.
constexpr double smoothing = 1.0 / 8;
// The band round the target, in targets, across which the ratio goes from
// one bound to the other; beyond it samples are added or dropped too.
constexpr double band = 1.0 / 8;
// Beyond the band, the share of the excess made good each frame, and the
// most, as a share of the frame's samples.
constexpr double correctionGain = 1.0 / 4;
constexpr double mostCorrection = 1.0 / 8;
// The interpolation reads one sample before the position and two after.
constexpr std::size_t samplesBefore = 1;
constexpr std::size_t samplesAfter = 2;

std::int16_t cubic(const std::int16_t* x, double t) {
    // Catmull-Rom through x[-1] .. x[2], at t in [0, 1) past x[0].
    const double a = x[-1], b = x[0], c = x[1], d = x[2];
    const double y = b + 0.5 * t * (c - a + t * (2 * a - 5 * b + 4 * c - d + t * (3 * (b - c) + d - a)));
    constexpr std::int32_t lowest = std::numeric_limits<std::int16_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int16_t>::max();
    // To the nearest (halves up) by truncating the value moved above 0: no
    // library call per sample, as std::round makes.
    const double aboveZero = std::clamp(y, double{lowest}, double{highest}) - lowest;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(aboveZero + 0.5) + lowest);
}

} // namespace

RateFollower::RateFollower(std::size_t targetBuffered)
    : target_(static_cast<double>(std::max<std::size_t>(targetBuffered, 1))), pending_(samplesBefore, 0) {}

double RateFollower::steer(std::size_t buffered, std::size_t frameSamples) {
    const double error = (static_cast<double>(buffered + frameSamples) - target_) / target_;
    smoothedError_ += (error - smoothedError_) * smoothing;
    const double ratio = 1.0 - maxRatioDeviation * std::clamp(smoothedError_ / band, -1.0, 1.0);
    stats_.lowestRatio = std::min(stats_.lowestRatio, ratio);
    stats_.highestRatio = std::max(stats_.highestRatio, ratio);

    const double excess = std::abs(error) > band ? (error - std::copysign(band, error)) * target_ : 0.0;
    const double most = mostCorrection * static_cast<double>(frameSamples);
    correction_ = static_cast<int>(std::round(std::clamp(-excess * correctionGain, -most, most)));
    if (correction_ > 0) {
        stats_.repeatedSamples += static_cast<std::uint64_t>(correction_);
    } else {
        stats_.droppedSamples += static_cast<std::uint64_t>(-correction_);
    }
    return ratio;
}

void RateFollower::follow(std::span<const std::int16_t> in, std::vector<std::int16_t>& out) {
    pending_.insert(pending_.end(), in.begin(), in.end());
    if (pending_.size() <= samplesBefore + samplesAfter) {
        return;
    }
    const std::size_t ready = pending_.size() - samplesBefore - samplesAfter;
    const std::int16_t* first = pending_.data() + samplesBefore;
    const auto produced = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
        1, static_cast<std::ptrdiff_t>(ready) + correction_));
    correction_ = 0;
    if (produced == ready) {
        out.insert(out.end(), first, first + ready);
    } else {
        const double step = static_cast<double>(ready) / static_cast<double>(produced);
        const std::size_t from = out.size();
        out.resize(from + produced);
        std::int16_t* to = out.data() + from;
        for (std::size_t i = 0; i < produced; ++i) {
            const double at = static_cast<double>(i) * step;
            const auto whole = static_cast<std::size_t>(at);
            to[i] = cubic(first + whole, at - static_cast<double>(whole));
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(ready));
}
