#include "opl2/envelope.h"

namespace opl2 {

namespace {

constexpr std::uint32_t noMatch = EnvelopeClock::counterBits; // all 13 low bits clear
constexpr std::uint32_t fastRateHigh = 12;
// Extra shift of a fast rate by its low two bits, for counter values 0..3.
constexpr std::array<std::array<std::uint8_t, 4>, 4> fastPattern{
    {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}}};

std::uint8_t shiftFor(std::uint32_t rate, std::uint32_t zeros, std::uint32_t counterLow,
                      bool second) {
    if (rate == 0) {
        return 0;
    }
    const std::uint32_t high = rate >> 2;
    const std::uint32_t low = rate & 3;
    if (high < fastRateHigh) {
        if (!second || zeros == noMatch) {
            return 0;
        }
        const bool step = zeros == 11 - high || (zeros == 12 - high && (low & 2) != 0) ||
                          (zeros == 13 - high && (low & 1) != 0);
        return step ? 1 : 0;
    }
    std::uint32_t shift = (high - fastRateHigh) + fastPattern[low][counterLow];
    if (shift > 3) {
        shift = 3;
    }
    if (shift == 0 && second) {
        shift = 1;
    }
    return static_cast<std::uint8_t>(shift);
}

using ShiftRows = std::array<EnvelopeClock::Shifts, EnvelopeClock::rowCount>;

ShiftRows buildRows() {
    ShiftRows rows{};
    for (int second = 0; second < 2; ++second) {
        for (std::uint32_t zeros = 0; zeros < EnvelopeClock::zeroCases; ++zeros) {
            for (std::uint32_t low = 0; low < 4; ++low) {
                auto& row = rows[EnvelopeClock::rowIndex(second != 0, zeros, low)];
                for (std::uint32_t rate = 0; rate <= maxRate; ++rate) {
                    row[rate] = shiftFor(rate, zeros, low, second != 0);
                }
            }
        }
    }
    return rows;
}

} // namespace

EnvelopeClock::EnvelopeClock() {
    static const ShiftRows rows = buildRows();
    rows_ = rows.data();
    // Each case's block, from a first counter value with that many
    // trailing zeros in its low 13 bits.
    static const std::array<BlockSteps, blockCases> blocks = [] {
        std::array<BlockSteps, blockCases> built{};
        for (std::size_t c = 0; c < blockCases; ++c) {
            const auto zeros = static_cast<std::uint32_t>(blockFirstZeros + c);
            const std::uint64_t counter = zeros == counterBits ? 0 : std::uint64_t{1} << zeros;
            for (std::size_t i = 0; i < blockSamples; ++i) {
                const Shifts& shifts = rows[rowAt(2 * counter + i)];
                for (std::size_t rate = 0; rate <= maxRate; ++rate) {
                    if (shifts[rate] != 0) {
                        built[c][rate] |= std::uint64_t{1} << i;
                    }
                }
            }
        }
        return built;
    }();
    blocks_ = &blocks;
}

EnvelopeClock::Run EnvelopeClock::runAt(std::uint64_t sample, std::size_t count) const {
    const std::uint64_t blockStart = sample & ~std::uint64_t{blockSamples - 1};
    const auto firstCounter = static_cast<std::uint32_t>((blockStart >> 1) & counterMask);
    const auto zeros =
        static_cast<std::uint32_t>(std::countr_zero(firstCounter | (counterMask + 1)));
    Run run;
    run.rows_ = rows_;
    run.block_ = &(*blocks_)[zeros - blockFirstZeros];
    run.first_ = sample;
    run.offset_ = static_cast<std::uint32_t>(sample - blockStart);
    run.within_ = count >= blockSamples ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    return run;
}

} // namespace opl2
