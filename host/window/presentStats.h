// What a presenter measures of its own pacing: how many frames it showed
// and the longest real time between two of them.
#pragma once

#include <algorithm>
#include <cstdint>

struct PresentStats {
    std::uint64_t shown = 0;
    std::uint64_t largestGapNs = 0;
    std::uint64_t lastAtNs = 0;

    void presented(std::uint64_t nowNs) {
        if (shown > 0) {
            largestGapNs = std::max(largestGapNs, nowNs - lastAtNs);
        }
        lastAtNs = nowNs;
        ++shown;
    }
};
