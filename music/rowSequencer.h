// The body of playerTick: row ticks read one packed item per channel and
// move the song on; the ticks between run the per-tick effects.
#pragma once

#include "music/playerState.h"
#include "platform/types.h"

// One tick. Does nothing while no OPL2 was found.
void playerTick(const u8* module, PlayerState& state);

// Points the nine track cursors at the pattern of orderPos, skip counts 0.
void loadPattern(const u8* module, PlayerState& state);
