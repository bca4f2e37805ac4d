/*
 * Builds the lookup tables that let the synthesizer work in logarithms, where scaling a wave is
 * adding attenuations, and turn the sum back into a linear magnitude. Each table is computed on
 * first use and then kept, so the references stay valid; the magnitude table fetches the
 * exponential ROM itself, so callers need no set order. Key scaling is computed on each call.
 */
#include "opl2/tables.h"

#include <cmath>
#include <numbers>

namespace opl2 {

namespace {

// Base slope in 0.75 dB units, by the F-number's top four bits, at block 8.
constexpr std::array<std::uint8_t, 16> keyScaleBase{0,  32, 40, 45, 48, 51, 53, 55,
                                                    56, 58, 59, 60, 61, 62, 63, 64};
constexpr std::array<std::uint8_t, 4> keyScaleShift{0, 1, 2, 0};
constexpr std::uint32_t keyScaleUnitsPerBlock = 8; // 6 dB

std::array<std::uint16_t, romEntries> buildLogSin() {
    std::array<std::uint16_t, romEntries> rom{};
    for (int i = 0; i < romEntries; ++i) {
        // The half-step offset keeps the sine above 0, so the logarithm stays finite at entry 0.
        const double angle = (i + 0.5) * std::numbers::pi / 512.0;
        rom[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(std::lround(-std::log2(std::sin(angle)) * 256.0));
    }
    return rom;
}

std::array<std::uint16_t, romEntries> buildExp() {
    std::array<std::uint16_t, romEntries> rom{};
    for (int i = 0; i < romEntries; ++i) {
        rom[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(std::lround((std::exp2(i / 256.0) - 1.0) * 1024.0));
    }
    return rom;
}

// Every attenuation below silence, looked up once instead of shifted per sample.
MagnitudeTable buildMagnitudes() {
    MagnitudeTable table{};
    const auto& rom = expRom();
    // The loop stops short of the last entry, which keeps its initial 0 for silence.
    for (std::uint32_t a = 0; a < silentAttenuation; ++a) {
        // The ROM rises while magnitude falls, hence the reversed index: a = 0 gives (1024 + 1018)
        // * 2 = 4084, a = 256 half that.
        const std::uint32_t mantissa = (1024u + rom[255 - (a & 0xFF)]) * 2u;
        table[a] = static_cast<std::int16_t>(mantissa >> (a >> 8));
    }
    return table;
}

} // namespace

const std::array<std::uint16_t, romEntries>& logSinRom() {
    static const auto rom = buildLogSin();
    return rom;
}

const std::array<std::uint16_t, romEntries>& expRom() {
    static const auto rom = buildExp();
    return rom;
}

const MagnitudeTable& magnitudeTable() {
    static const auto table = buildMagnitudes();
    return table;
}

std::uint32_t keyScaleAttenuation(std::uint32_t fnum, std::uint32_t block, std::uint32_t kslBits) {
    if (kslBits == 0) {
        return 0;
    }
    const std::uint32_t top = keyScaleBase[(fnum >> 6) & 0xF];
    const std::uint32_t drop = keyScaleUnitsPerBlock * (8 - block);
    // F-number 512 at block 4 gives 56 - 32 = 24, so 96 at full slope and 48 for KSL bits 1. Low
    // blocks can drop more than top, so the difference is held at 0 rather than wrapping.
    const std::uint32_t base = top > drop ? top - drop : 0;
    return (4 * base) >> keyScaleShift[kslBits & 3];
}

} // namespace opl2
