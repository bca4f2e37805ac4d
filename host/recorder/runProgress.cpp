#include "host/recorder/runProgress.h"

#include <unistd.h>

#include <cstdio>

#include "host/pc/clock.h"

namespace {

using namespace std::chrono_literals;

constexpr auto quietStart = 1s;
constexpr auto terminalEvery = 200ms;
constexpr auto logEvery = 10s;
constexpr double framesPerSecond = static_cast<double>(virtualTime::framesPerSecond);

} // namespace

RunProgress::RunProgress(bool enabled, std::uint32_t totalFrames)
    : enabled_(enabled), onTerminal_(isatty(STDERR_FILENO) != 0), total_(totalFrames),
      start_(Clock::now()), nextReport_(start_ + quietStart) {}

void RunProgress::frameDone(std::uint32_t frame) {
    if (!enabled_) {
        return;
    }
    const bool last = frame >= total_;
    const Clock::time_point now = Clock::now();
    // The last frame closes a line that was started, and prints nothing
    // after a run too short to have reported.
    if ((!last && now < nextReport_) || (last && !reported_)) {
        return;
    }
    reported_ = true;
    nextReport_ = now + (onTerminal_ ? terminalEvery : logEvery);
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double speed = seconds > 0 ? frame / framesPerSecond / seconds : 0;
    const double left = speed > 0 ? (total_ - frame) / framesPerSecond / speed : 0;
    // On a terminal the line is cleared to its end, as the last was longer.
    const char* end = !onTerminal_ ? "\n" : last ? "\x1b[K\n" : "\x1b[K";
    std::fprintf(stderr, "%sintro-record: frame %u of %u, %.1fx real time, %.0f s left%s",
                 onTerminal_ ? "\r" : "", frame, total_, speed, left, end);
}
