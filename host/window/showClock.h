// Real time in the show's clock units, and the clocks that pace the show:
// the audio device's consumption when there is sound, the monotonic wall
// clock when there is none. Every conversion is exact integer arithmetic
// from an absolute count, so nothing accumulates rounding and the show
// cannot drift from real time however long it runs.
#pragma once

#include <chrono>
#include <cstdint>

#include "host/pc/clock.h"

namespace showClock {

inline constexpr std::uint64_t nanosecondsPerSecond = 1'000'000'000;

// Floored; whole seconds and the rest apart, so the products cannot overflow.
constexpr ClockUnits unitsFromNanoseconds(std::uint64_t ns) {
    return ns / nanosecondsPerSecond * virtualTime::unitsPerSecond +
           ns % nanosecondsPerSecond * virtualTime::unitsPerSecond / nanosecondsPerSecond;
}

constexpr std::uint64_t nanosecondsFromUnits(ClockUnits units) {
    return units / virtualTime::unitsPerSecond * nanosecondsPerSecond +
           units % virtualTime::unitsPerSecond * nanosecondsPerSecond / virtualTime::unitsPerSecond;
}

constexpr ClockUnits unitsFromSamples(std::uint64_t samples, std::uint32_t rateHz) {
    return samples / rateHz * virtualTime::unitsPerSecond +
           samples % rateHz * virtualTime::unitsPerSecond / rateHz;
}

// Nanoseconds on the monotonic clock, the one base every thread shares.
std::uint64_t monotonicNanoseconds();

} // namespace showClock

// How far real playback has got, in the show's clock units.
class PlaybackClock {
public:
    virtual ~PlaybackClock() = default;
    virtual ClockUnits now() const = 0;
};

// The wall clock from the moment of construction.
class WallClock final : public PlaybackClock {
public:
    WallClock() : start_(showClock::monotonicNanoseconds()) {}
    ClockUnits now() const override {
        return showClock::unitsFromNanoseconds(showClock::monotonicNanoseconds() - start_);
    }

private:
    std::uint64_t start_;
};
