// The player's working record, owned by its caller and cleared by
// playerInit, and the player variables, which keep their values across
// playerInit and playerShutdown.
#pragma once

#include "assets/amdLayout.h"
#include "platform/pc.h"
#include "platform/types.h"

struct ChannelState {
    u8 note;         // 1..12 of the channel's pitch; 0 until the first note
    u8 octave;       // 0..7
    u8 instrument;   // last instrument given, 1..26; 0 until the first
    u8 command;      // of the channel's last event
    u8 param;        // of the channel's last event
    u8 volume;       // 63 whenever an event gives an instrument
    u8 arpStep;      // 0, 1, 2
    i16 pitchOffset; // added to the note's LinearPitch by slides and portamento
    u16 portaTarget; // LinearPitch that tone portamento moves toward
    u8 portaSpeed;   // the last nonzero param of any event on the channel
};

struct PlayerState {
    u16 trackTable[amdLayout::trackNumbers]; // first row byte by track number; 0 = none
    u16 trackCursor[amdLayout::channels];    // next item of each channel's track
    // Bits 6-0: empty rows still to pass after the current one. Bit 7: no
    // event on the current row, so the channel's per-tick effect is not run.
    u8 skipCount[amdLayout::channels];
    u8 orderPos; // what the next row tick plays
    u8 row;
    u8 tickCount; // ticks up to and including the next row tick
    u8 speed;     // ticks per row
    // The event in hand during a row tick, one channel at a time.
    u8 evNote;
    u8 evOctave;
    u8 evInstrument;
    u8 evCommand;
    u8 evParam;
    ChannelState channels[amdLayout::channels];
    u8 carrierLevel[amdLayout::channels]; // base levels before volume scaling
    u8 modulatorLevel[amdLayout::channels];
};

// How the player is clocked: callerDriven (1, the intro's way) has the
// owner call it; any other value runs the player's own timer interrupt.
enum class PlayMode : u8 { ownTimer = 0, callerDriven = 1 };

struct PlayerVariables {
    u8 dividerCount;
    u8 dividerPhase; // 0x00 or 0xFF
    u8 oplPresent;   // set once the OPL2 answers; never cleared
    pc::InterruptHandler savedTimerVector;
    const u8* moduleRef;
    PlayerState* stateRef;
    PlayMode playMode;
    u8 jumpPending;
    u8 jumpRow;
    u8 jumpOrder;
    u8 rhythmShadow; // what register 0xBD last received from the depth commands
};

inline constexpr PlayerVariables playerVariablesAtLoad = {
    1, 0x00, 0, nullptr, nullptr, nullptr, PlayMode::ownTimer, 0, 0, 0, 0,
};

extern PlayerVariables playerVariables;

// Back to the values the program is loaded with. The show never needs it;
// tests and tools that run the player more than once in a process do.
void resetPlayerVariables();
