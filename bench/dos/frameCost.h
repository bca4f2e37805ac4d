// What the frame-cost programs (FRAMECST.EXE and frame-cost-i386) share:
// they run the show's start-up, then the frame's stages (frame/intro.h) in
// the frame loop's order without waiting for the retrace.
#pragma once

#include "platform/types.h"

// How many frames the cost programs run: 50 s of the show, so every row of
// the song (a pass is 48 s) and several page cycles, the densest music
// ticks among them.
inline constexpr u16 measuredFrames = 3500;
