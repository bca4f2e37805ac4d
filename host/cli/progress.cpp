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

void Progress::reached(std::uint64_t done) {
    if (!enabled_ || done <= shown_ || (done - shown_ < step_ && done < total_)) {
        return;
    }
    // The figure shown is the last whole step, so a line reads "1000 of", not "1003 of".
    shown_ = done < total_ ? done - done % step_ : total_;
    const auto shown = static_cast<unsigned long long>(shown_);
    const auto total = static_cast<unsigned long long>(total_);
    if (onTerminal_) {
        lineOpen_ = shown_ != total_;
        std::fprintf(stderr, "\r%s: %s %llu of %llu%s", program_, unit_, shown, total,
                     lineOpen_ ? "" : "\n");
    } else {
        std::fprintf(stderr, "%s: %s %llu of %llu\n", program_, unit_, shown, total);
    }
}

void Progress::breakLine() {
    if (lineOpen_) {
        std::fputc('\n', stderr);
        lineOpen_ = false;
    }
}
