// copyRun: the one pixel copy of the sprite blitters. Stores into the
// FrameBuffer are aligned to 4 bytes: a byte to reach an even address, a
// word to reach a multiple of 4, then 32-bit words, then a word and a byte
// for the tail. The result equals a plain byte copy.
//
// The 32-bit words of a long run go to memcpy in one call: on a 386 its
// string move stores a word per step, several times faster than a loop.
// A short run is cheaper inline than the call.
#pragma once

#include <cstring>

#include "platform/types.h"

inline constexpr u32 copyRunLongRun = 16;

inline void copyRun(u8* destination, const u8* source, u16 n) {
    u32 left = n;
    if ((reinterpret_cast<std::uintptr_t>(destination) & 1u) != 0 && left != 0) {
        *destination++ = *source++;
        --left;
    }
    if ((reinterpret_cast<std::uintptr_t>(destination) & 2u) != 0 && left >= 2) {
        std::memcpy(destination, source, 2);
        destination += 2;
        source += 2;
        left -= 2;
    }
    if (left >= copyRunLongRun) {
        const u32 words = left & ~3u;
        std::memcpy(destination, source, words);
        destination += words;
        source += words;
        left -= words;
    }
    for (; left >= 4; left -= 4) {
        std::memcpy(destination, source, 4);
        destination += 4;
        source += 4;
    }
    if (left >= 2) {
        std::memcpy(destination, source, 2);
        destination += 2;
        source += 2;
        left -= 2;
    }
    if (left != 0) {
        *destination = *source;
    }
}
