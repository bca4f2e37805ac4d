#include "host/cli/progress.h"

#include <unistd.h>

#include <cstdio>

Progress::Progress(const char* program, const char* unit, std::uint64_t total, Steps steps,
                   bool enabled)
    : program_(program), unit_(unit), total_(total), step_(1), enabled_(enabled),
      onTerminal_(isatty(STDERR_FILENO) != 0) {
    const std::uint64_t step = onTerminal_ ? steps.onTerminal : steps.inLog;
    step_ = step > 0 ? step : 1;
}

namespace {

using namespace std::chrono_literals;

// A run shorter than this shows no paced figure.
constexpr auto quietStart = 1s;

} // namespace

void Progress::showPace(double unitsPerSecond) { unitsPerSecond_ = unitsPerSecond; }

void Progress::reached(std::uint64_t done) {
    if (!enabled_ || done <= shown_ || (done - shown_ < step_ && done < total_)) {
        return;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    if (unitsPerSecond_ > 0 && elapsed < quietStart && (done < total_ || shown_ == 0)) {
        return;
    }
    // The figure shown is the last whole step, so a line reads "1000 of", not "1003 of".
    shown_ = done < total_ ? done - done % step_ : total_;
    const auto shown = static_cast<unsigned long long>(shown_);
    const auto total = static_cast<unsigned long long>(total_);
    char pace[64] = "";
    if (unitsPerSecond_ > 0) {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        const double speed = static_cast<double>(done) / unitsPerSecond_ / seconds;
        const double left = static_cast<double>(total_ - done) / unitsPerSecond_ / speed;
        // Cleared to the end of the line: the last figure may have been longer.
        std::snprintf(pace, sizeof pace, ", %.1fx real time, %.0f s left%s", speed, left,
                      onTerminal_ ? "\x1b[K" : "");
    }
    if (onTerminal_) {
        lineOpen_ = shown_ != total_;
        std::fprintf(stderr, "\r%s: %s %llu of %llu%s%s", program_, unit_, shown, total, pace,
                     lineOpen_ ? "" : "\n");
    } else {
        std::fprintf(stderr, "%s: %s %llu of %llu%s\n", program_, unit_, shown, total, pace);
    }
}

void Progress::breakLine() {
    if (lineOpen_) {
        std::fputc('\n', stderr);
        lineOpen_ = false;
    }
}
