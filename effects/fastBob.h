// The FastBob: a self-contained run-length sprite. Each row lists its opaque
// runs with the gaps between them, so drawing is a series of block copies
// with no per-pixel transparency test. drawFastBob clips on all four edges.
#pragma once

#include "platform/types.h"

// Draws the bob with the top-left corner of its box at (x, y); pixels off
// the 320 x 200 screen are not written.
void drawFastBob(u8* frameBuffer, i16 x, i16 y, const u8* bob);
