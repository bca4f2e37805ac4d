// The YM3812's fixed tables and the small formulas built on them. The two
// ROMs are rebuilt from the closed forms found on the die (they reproduce
// every entry, with no rounding ties); everything else is a constant of the
// chip's register fields.
#pragma once

#include <array>
#include <cstdint>

namespace opl2 {

inline constexpr int romEntries = 256;

// Quarter-wave log-sine, in 1/256-octave attenuation steps: 2137 down to 0.
const std::array<std::uint16_t, romEntries>& logSinRom();
// 2^(i/256) - 1 in 1/1024 units: 0 up to 1018.
const std::array<std::uint16_t, romEntries>& expRom();

// From 12 octaves of attenuation up, the exponent shift leaves nothing of
// the 12 significant bits, so every larger attenuation is silence.
inline constexpr std::uint32_t silentAttenuation = 12 * 256;

// Linear magnitude (0..4084) of each attenuation in 1/256-octave steps
// below silence, with a last entry 0 for all deeper ones.
using MagnitudeTable = std::array<std::int16_t, silentAttenuation + 1>;
const MagnitudeTable& magnitudeTable();
inline std::int32_t magnitudeOf(std::uint32_t attenuation) {
    return magnitudeTable()[attenuation < silentAttenuation ? attenuation : silentAttenuation];
}

// The multiplier field as the hardware holds it, doubled so that field 0
// can mean one half; fields 11, 13 and 15 repeat their neighbours.
// clang-format off
inline constexpr std::array<std::uint8_t, 16> doubledMultipliers{
    1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// clang-format on

// Phase accumulator advance per sample (19-bit accumulator); both shifts
// truncate, which is where the hardware drops its low bits.
constexpr std::uint32_t phaseStep(std::uint32_t fnum, std::uint32_t block,
                                  std::uint32_t doubledMultiplier) {
    return (((fnum << block) >> 1) * doubledMultiplier) >> 1;
}

// Key-scale attenuation in 0.1875 dB units for the channel's F-number and
// block and the operator's two KSL bits. The bits are in the chip's odd
// order: 1 is half the base slope, 2 a quarter, 3 the whole.
std::uint32_t keyScaleAttenuation(std::uint32_t fnum, std::uint32_t block, std::uint32_t kslBits);

} // namespace opl2
