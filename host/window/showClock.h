// Real time in the show's clock units, and the clock that paces the show:
// the monotonic wall clock, whatever the audio device claims to consume
// (the sound follows the picture, see RateFollower). Every conversion is exact integer arithmetic
// from an absolute count, so nothing accumulates rounding and the show
// cannot drift from real time however long it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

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

// The wall clock from the moment of construction, less the time spent
// paused: the one clock the picture follows, with or without sound. Read
// by the show's thread and the presenter's; paused and resumed by the
// presenter.
class WallClock final : public PlaybackClock {
public:
    WallClock() : start_(showClock::monotonicNanoseconds()) {}
    ClockUnits now() const override;
    void setPaused(bool paused);
    bool paused() const;
    std::uint64_t pausedNanoseconds() const;

private:
    mutable std::mutex mutex_;
    std::uint64_t start_;
    std::uint64_t pausedAt_ = 0; // while paused
    std::uint64_t pausedTotal_ = 0;
    bool paused_ = false;
};
