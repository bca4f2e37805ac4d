// The recorder's progress on standard error: frames done, speed as a
// multiple of real time (70 frames a second) and the time left. Silent for
// the first second, so short runs print nothing; then rewritten in place on
// a terminal, or a line now and then into a log.
#pragma once

#include <chrono>
#include <cstdint>

class RunProgress {
public:
    RunProgress(bool enabled, std::uint32_t totalFrames);

    void frameDone(std::uint32_t frame);

private:
    using Clock = std::chrono::steady_clock;

    bool enabled_;
    bool onTerminal_;
    std::uint32_t total_;
    Clock::time_point start_;
    Clock::time_point nextReport_;
    bool reported_ = false;
};
