// Holds the audio device's buffer near a target while the picture keeps
// its own steady clock. The show's sound for each frame is stretched or
// squeezed by a ratio a few tenths of a percent either side of 1, steered
// by how far the buffer stands from the target, the way emulator front
// ends keep sound and picture together: a real card's clock differs from
// the machine's by far less than the bound, so the pitch never audibly
// moves. A device far off (a fake driver paced by a sleep) pushes the
// buffer past a band round the target; beyond it a few samples a frame are
// added or taken away besides, so the show never follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct RateFollowerStats {
    double lowestRatio = 1.0;
    double highestRatio = 1.0;
    std::uint64_t repeatedSamples = 0; // added beyond the ratio, the device ran fast
    std::uint64_t droppedSamples = 0;  // taken away beyond it, the device ran slow
};

class RateFollower {
public:
    // The ratio's bound either side of 1.
    static constexpr double maxRatioDeviation = 0.003;

    // `targetBuffered`: the samples the device should hold right after each
    // frame's sound is handed over.
    explicit RateFollower(std::size_t targetBuffered);

    // Appends `in` to `out` at the ratio that steers the buffer, which held
    // `buffered` samples before this call, towards the target. The last two
    // samples wait for the next call, which interpolation across the join
    // needs; a ratio of exactly 1 passes the samples through unchanged.
    void follow(std::span<const std::int16_t> in, std::size_t buffered, std::vector<std::int16_t>& out);

    double ratio() const { return ratio_; }
    const RateFollowerStats& stats() const { return stats_; }

private:
    double target_;
    double smoothedError_ = 0.0; // the buffer's distance from the target, in targets
    double ratio_ = 1.0;
    double owed_ = 0.0; // the fraction of an output sample carried to the next call
    std::vector<std::int16_t> pending_; // the sample before the next position, then those not yet reached
    RateFollowerStats stats_;
};
