// The chip model's speed: native-rate samples per second with all nine
// channels keyed on (items_per_second), single thread. The goal is 10
// million, 200 times real time.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "opl2/chip.h"
#include "opl2/registers.h"

namespace {

constexpr std::int64_t blockSamples = 4096;

namespace reg = opl2::reg;

// A sustained FM voice with feedback, vibrato on the carrier and tremolo on
// the modulator, on every channel at a different pitch; `additive` switches
// every other channel to the additive connection.
void keyNineChannels(opl2::Chip& chip, bool additive) {
    chip.write(0x01, 0x20);
    chip.write(0xBD, 0xC0);
    for (int ch = 0; ch < opl2::channelCount; ++ch) {
        chip.write(reg::operatorRegister(reg::characteristic, ch, 0), 0xA1);
        chip.write(reg::operatorRegister(reg::characteristic, ch, 1), 0x61);
        chip.write(reg::operatorRegister(reg::levels, ch, 0), 0x50);
        chip.write(reg::operatorRegister(reg::levels, ch, 1), 0x00);
        for (int which = 0; which < 2; ++which) {
            chip.write(reg::operatorRegister(reg::attackDecay, ch, which), 0xF2);
            chip.write(reg::operatorRegister(reg::sustainRelease, ch, which), 0x44);
        }
        chip.write(reg::operatorRegister(reg::waveform, ch, 0), static_cast<std::uint8_t>(ch % 4));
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
