// The SineTable: 1024 (cosine, sine) pairs of signed 16.16 values over one
// turn, built once at start-up by repeated integer rotation and only read
// afterwards. Every motion of the show reads its angles here.
//
// A SineOffset is a byte offset into the table: 8 bytes per entry, the
// cosine at the offset and the sine 4 bytes further. Readers wrap it with
// fullTurnMask (entries 0..1023) or halfTurnMask (entries 0..511).
#pragma once

#include "platform/types.h"

inline constexpr u16 sineEntries = 1024;
inline constexpr u16 sineEntryBytes = 8;
inline constexpr u16 fullTurnMask = 0x1FFF;
inline constexpr u16 halfTurnMask = 0x0FFF;

// Fills all 1024 entries in order.
void buildSineTable();

// The 16.16 cosine / sine of the entry at a SineOffset (already masked).
i32 cosineAt(u16 sineOffset);
i32 sineAt(u16 sineOffset);
