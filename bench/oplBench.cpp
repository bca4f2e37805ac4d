// The chip model's speed: native-rate samples per second with all nine
// channels keyed on (items_per_second), single thread. The goal is 10
// million, 200 times real time.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "opl2/chip.h"

namespace {

constexpr std::int64_t blockSamples = 4096;

std::uint8_t operatorReg(int group, int channel, int which) {
    return static_cast<std::uint8_t>(group + channel % 3 + 8 * (channel / 3) + 3 * which);
}

// A sustained FM voice with feedback, vibrato on the carrier and tremolo on
// the modulator, on every channel at a different pitch; `additive` switches
// every other channel to the additive connection.
void keyNineChannels(opl2::Chip& chip, bool additive) {
    chip.write(0x01, 0x20);
    chip.write(0xBD, 0xC0);
    for (int ch = 0; ch < opl2::channelCount; ++ch) {
        chip.write(operatorReg(0x20, ch, 0), 0xA1);
        chip.write(operatorReg(0x20, ch, 1), 0x61);
        chip.write(operatorReg(0x40, ch, 0), 0x50);
        chip.write(operatorReg(0x40, ch, 1), 0x00);
        for (int which = 0; which < 2; ++which) {
            chip.write(operatorReg(0x60, ch, which), 0xF2);
            chip.write(operatorReg(0x80, ch, which), 0x44);
        }
        chip.write(operatorReg(0xE0, ch, 0), static_cast<std::uint8_t>(ch % 4));
        chip.write(static_cast<std::uint8_t>(0xC0 + ch),
                   static_cast<std::uint8_t>(0x0A | (additive ? ch & 1 : 0)));
        chip.write(static_cast<std::uint8_t>(0xA0 + ch), static_cast<std::uint8_t>(0x57 + 23 * ch));
        chip.write(static_cast<std::uint8_t>(0xB0 + ch), static_cast<std::uint8_t>(0x31 + 4 * (ch % 3)));
    }
}

void nineChannelsKeyedOn(benchmark::State& state) {
    opl2::Chip chip;
    keyNineChannels(chip, state.range(0) != 0);
    std::array<std::int16_t, static_cast<std::size_t>(blockSamples)> out{};
    for (auto _ : state) {
        chip.generate(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * blockSamples);
}
BENCHMARK(nineChannelsKeyedOn)->ArgName("additive")->Arg(0)->Arg(1);

void silentChip(benchmark::State& state) {
    opl2::Chip chip;
    std::array<std::int16_t, static_cast<std::size_t>(blockSamples)> out{};
    for (auto _ : state) {
        chip.generate(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * blockSamples);
}
BENCHMARK(silentChip);

} // namespace
