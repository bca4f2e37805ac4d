// Register-write fixtures shared by the chip tests and the benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "opl2/chip.h"
#include "opl2/registers.h"

namespace opl2::fixtures {

struct RegisterWrite {
    std::uint8_t reg;
    std::uint8_t value;
};

// The concert A: F-number 580 (0x244) at block 4 sounds at 440 Hz.
inline constexpr std::uint16_t concertAFnum = 580;
inline constexpr std::uint8_t concertABlock = 4;

// A plain tone on `channel`: the carrier a sustained sine at full level
// (attack 15, no decay), the modulator never attacking and so silent.
// Keyed on at the F-number and block given.
inline void playTone(Chip& chip, int channel, std::uint16_t fnum, std::uint8_t block) {
    chip.write(reg::operatorRegister(reg::characteristic, channel, 1),
               0x21); // sustained, multiplier 1
    chip.write(reg::operatorRegister(reg::levels, channel, 1), 0x00);
    chip.write(reg::operatorRegister(reg::attackDecay, channel, 1), 0xF0);
    chip.write(reg::operatorRegister(reg::sustainRelease, channel, 1), 0x00);
    chip.write(static_cast<std::uint8_t>(0xA0 + channel), static_cast<std::uint8_t>(fnum & 0xFF));
    chip.write(static_cast<std::uint8_t>(0xB0 + channel),
               static_cast<std::uint8_t>(0x20 | (block << 2) | (fnum >> 8)));
}

inline std::vector<std::int16_t> render(Chip& chip, std::size_t count) {
    std::vector<std::int16_t> out(count);
    chip.generate(out.data(), count);
    return out;
}

// Upward and downward sign changes, zeros skipped.
inline int signChanges(const std::vector<std::int16_t>& samples) {
    int changes = 0;
    int last = 0;
    for (std::int16_t s : samples) {
        const int sign = (s > 0) - (s < 0);
        if (sign != 0 && last != 0 && sign != last) {
            ++changes;
        }
        if (sign != 0) {
            last = sign;
        }
    }
    return changes;
}

} // namespace opl2::fixtures
