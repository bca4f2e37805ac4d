// Starting and stopping the player, and the clocks that call playerTick:
// the owner's calls (PlayMode::callerDriven, the intro's way) or the
// player's own timer interrupt (any other PlayMode).
#pragma once

#include "music/playerState.h"
#include "platform/types.h"

inline constexpr u16 ownTimerDivisor = 0x5D37;     // 50 interrupts a second
inline constexpr u16 timerStoppedDivisor = 0xFFFF; // 65535, not 0 (which counts 65536)

// Channel 0 of the PIT, low byte first; the BIOS's access mode stays.
void loadTimerDivisor(u16 divisor);

// Finds and resets the OPL2, clears state and indexes the module's tracks;
// in timer mode also installs timerHandler and starts the timer at 50 Hz.
void playerInit(const u8* module, PlayerState& state, PlayMode mode);

// Removes the timer handler (timer mode) and resets the OPL2 again.
void playerShutdown();

// IRQ 0 in timer mode: one tick of the kept module and state, then EOI.
void timerHandler();

// The divider behind FrameDivider: true on two calls of every three.
bool frameDividerDue();

// The intro's player on the embedded song, in caller-driven mode.
void musicStart();
void FrameDivider();
void musicStop();

// The intro's PlayerState (the player alone writes it; tests read it).
const PlayerState& introPlayerState();
