// Tiny DOSBox captures and VGM files, made byte by byte for the tests.
#pragma once

#include <cstdint>
#include <vector>

// The fixtures' code map: code 0 writes 0xA0, 1 writes 0xB0, 2 writes 0x43.
inline constexpr std::uint8_t fixtureShortDelay = 0x10;
inline constexpr std::uint8_t fixtureLongDelay = 0x11;

// A DRO 2.0 file whose body is `pairs` (code, value bytes in turn).
inline std::vector<std::uint8_t> droFile(const std::vector<std::uint8_t>& pairs) {
    const std::uint32_t count = static_cast<std::uint32_t>(pairs.size() / 2);
    std::vector<std::uint8_t> f = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L', 2, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        f.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    }
    f.insert(f.end(), {0, 0, 0, 0, 0, 0, 0, fixtureShortDelay, fixtureLongDelay, 3});
    f.insert(f.end(), {0xA0, 0xB0, 0x43});
    f.insert(f.end(), pairs.begin(), pairs.end());
    return f;
}

// A VGM 1.51 file with a YM3812, its data at 0x80 and ended by 0x66.
inline std::vector<std::uint8_t> vgmFile(const std::vector<std::uint8_t>& commands) {
    std::vector<std::uint8_t> f;
    f.reserve(0x80 + commands.size() + 1);
    f.resize(0x80);
    const std::uint8_t head[] = {'V', 'g', 'm', ' '};
    std::copy(std::begin(head), std::end(head), f.begin());
    f[0x08] = 0x51;
    f[0x09] = 0x01;
    f[0x34] = 0x80 - 0x34;
    f[0x50] = 0x99; // 3579545 Hz
    f[0x51] = 0x9E;
    f[0x52] = 0x36;
    f.insert(f.end(), commands.begin(), commands.end());
    f.push_back(0x66);
    return f;
}
