// A VGM file of YM3812 register writes: version 1.51, the chip clocked at
// 3,579,545 Hz, times counted in samples of 44,100 Hz. Used by the
// recorder's --vgm and by amdplay.
#pragma once

#include <cstdint>
#include <vector>

#include "host/pc/clock.h"

inline constexpr std::uint32_t vgmSampleRate = 44100;

// The VGM sample at which a time of the emulated clock falls.
inline std::uint32_t vgmSampleAt(ClockUnits time) {
    return static_cast<std::uint32_t>(virtualTime::unitsToCount(time, vgmSampleRate));
}

class VgmWriter {
public:
    // One register write at `sample`; samples never go back in time (a
    // write given an earlier sample than the last is placed with it).
    void write(std::uint32_t sample, std::uint8_t reg, std::uint8_t value);

    // Waits up to endSample, ends the data and gives the whole file; the
    // writer is spent then.
    std::vector<std::uint8_t> finish(std::uint32_t endSample);

private:
    void waitUntil(std::uint32_t sample);

    static constexpr std::size_t headerBytes = 0x80; // the data follows the header
    std::vector<std::uint8_t> data_ = std::vector<std::uint8_t>(headerBytes, 0);
    std::uint32_t sample_ = 0;
};
