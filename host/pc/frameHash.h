// The hash of a shown frame: FNV-1a over video memory, then the DAC, the
// picture as a viewer sees it. The recorder's --frame-hashes and the web
// page's test mode both give it, so the golden file checks either.
#pragma once

#include <cstdint>

#include "host/pc/vga.h"

inline std::uint64_t frameHash(const Vga& vga) {
    std::uint64_t hash = 0xCBF29CE484222325;
    auto mix = [&hash](const auto& bytes) {
        for (std::uint8_t b : bytes) {
            hash = (hash ^ b) * 0x100000001B3;
        }
    };
    mix(vga.videoMemory());
    mix(vga.dac());
    return hash;
}
