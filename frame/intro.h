// The program's entry point and its one thread of control: start-up, the
// frame loop, and the exit path, each in its fixed order. Every other unit
// of the show acts only when this one calls it.
#pragma once

#include "platform/types.h"

// The whole program. Returns only after the DOS terminate service, which on
// DOS does not return at all.
void introMain();

// Steps 1 to 6 of one frame: advance every effect once and compose the
// picture, layer over layer, into frameBuffer (64000 bytes, 4-byte aligned).
void composeFrame(u8* frameBuffer);

// Puts every effect and the music player's variables back at their stored
// start values, as when the program is loaded. The program itself never
// needs it; tests and benchmarks that run the show more than once in a
// process do.
void resetShowState();
