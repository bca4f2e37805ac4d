// The golden lists' hash, 64-bit FNV-1a, and the hash of a shown frame:
// video memory, then the DAC, the picture as a viewer sees it. The
// recorder's --frame-hashes and the web page's test mode both give it, so
// the golden file checks either.
#pragma once

#include <cstdint>

#include "host/pc/vga.h"

inline constexpr std::uint64_t fnvOffsetBasis = 0xCBF29CE484222325;
inline constexpr std::uint64_t fnvPrime = 0x100000001B3;

inline void mixFnv(std::uint64_t& hash, std::uint8_t byte) { hash = (hash ^ byte) * fnvPrime; }

inline std::uint64_t frameHash(const Vga& vga) {
    std::uint64_t hash = fnvOffsetBasis;
    auto mix = [&hash](const auto& bytes) {
        for (std::uint8_t b : bytes) {
            mixFnv(hash, b);
        }
    };
    mix(vga.videoMemory());
    mix(vga.dac());
    return hash;
}
