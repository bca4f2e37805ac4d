#include "host/window/presenter.h"

#include <algorithm>

namespace {
constexpr std::uint64_t nanosecondsPerMillisecond = 1'000'000;
} // namespace

int millisecondsUntilNextFrame(const FrameMailbox& mailbox, const PlaybackClock& clock,
                               std::uint64_t shown, int longest) {
    ClockUnits next = 0;
    if (!mailbox.nextTime(shown, next)) {
        return longest;
    }
    const ClockUnits now = clock.now();
    if (next <= now) {
        return 0;
    }
    const std::uint64_t ns = showClock::nanosecondsFromUnits(next - now);
    const std::uint64_t ms = (ns + nanosecondsPerMillisecond - 1) / nanosecondsPerMillisecond;
    return static_cast<int>(std::min<std::uint64_t>(ms, static_cast<std::uint64_t>(longest)));
}
