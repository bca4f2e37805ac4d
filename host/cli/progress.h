// Progress of a long run on standard error, such as "amdplay: second 12
// of 60": rewritten in place on a terminal, a line now and then otherwise.
#pragma once

#include <chrono>
#include <cstdint>

class Progress {
public:
    struct Steps {
        std::uint64_t onTerminal; // a new figure this often
        std::uint64_t inLog;      // a new line this often
    };
    Progress(const char* program, const char* unit, std::uint64_t total, Steps steps, bool enabled);

    // `done` units of the total are done; only a step further is shown.
    void reached(std::uint64_t done);
    // Ends a figure left open on the terminal, so a message can follow on
    // its own line.
    void breakLine();
    // `unitsPerSecond` units make a second of the show: from here on each
    // figure also gives the speed as a multiple of real time and the time
    // left, and none shows before the run has taken a second, so a short
    // run says nothing.
    void showPace(double unitsPerSecond);

private:
    const char* program_;
    const char* unit_;
    std::uint64_t total_;
    std::uint64_t step_;
    std::uint64_t shown_ = 0;
    bool enabled_;
    bool onTerminal_;
    bool lineOpen_ = false;
    double unitsPerSecond_ = 0; // 0: no pace shown
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
