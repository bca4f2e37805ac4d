#include "host/window/showClock.h"

std::uint64_t showClock::monotonicNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

ClockUnits WallClock::now() const {
    const std::lock_guard lock(mutex_);
    const std::uint64_t at = paused_ ? pausedAt_ : showClock::monotonicNanoseconds();
    return showClock::unitsFromNanoseconds(at - start_ - pausedTotal_);
}

void WallClock::setPaused(bool paused) {
    const std::lock_guard lock(mutex_);
    if (paused == paused_) {
        return;
    }
    const std::uint64_t nowNs = showClock::monotonicNanoseconds();
    if (paused) {
        pausedAt_ = nowNs;
    } else {
        pausedTotal_ += nowNs - pausedAt_;
    }
    paused_ = paused;
}

bool WallClock::paused() const {
    const std::lock_guard lock(mutex_);
    return paused_;
}

std::uint64_t WallClock::pausedNanoseconds() const {
    const std::lock_guard lock(mutex_);
    return pausedTotal_ + (paused_ ? showClock::monotonicNanoseconds() - pausedAt_ : 0);
}
