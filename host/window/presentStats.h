// What a presenter measures of its own pacing: how many frames it showed,
// the longest real time between two of them, and (when it says which frame
// each was) the first and last it showed, for the rate the picture kept;
// when asked, when it showed which frame, for the spacing of drops.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct PresentedFrame {
    std::uint64_t atNs;
    std::uint64_t number;
};

struct PresentStats {
    std::uint64_t shown = 0;
    std::uint64_t largestGapNs = 0;
    std::uint64_t lastAtNs = 0;
    std::uint64_t firstAtNs = 0;
    std::uint64_t firstNumber = 0;
    std::uint64_t lastNumber = 0;
    bool keepLog = false;
    std::vector<PresentedFrame> log;

    void presented(std::uint64_t nowNs) {
        if (shown > 0) {
            largestGapNs = std::max(largestGapNs, nowNs - lastAtNs);
        }
        lastAtNs = nowNs;
        ++shown;
    }
    void presented(std::uint64_t nowNs, std::uint64_t number) {
        if (shown == 0) {
            firstAtNs = nowNs;
            firstNumber = number;
        }
        lastNumber = number;
        if (keepLog) {
            log.push_back({nowNs, number});
        }
        presented(nowNs);
    }
};
