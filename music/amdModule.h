// Reading the packed AMD module in place: the event decode, the order and
// pattern lookups, and the track index built once at player start.
#pragma once

#include "assets/amdLayout.h"
#include "assets/layout.h"
#include "music/playerState.h"
#include "platform/types.h"

struct TrackEvent {
    u8 param;
    u8 command;
    u8 instrument;
    u8 octave;
    u8 note;
};

// The 3-byte event at `position` (its first byte has bit 7 clear).
TrackEvent decodeTrackEvent(const u8* module, u16 position);

// The track number that channel plays in pattern.
u16 patternTrack(const u8* module, u8 pattern, u8 channel);

// Fills state.trackTable (cleared beforehand) from the module's track
// records; of two records with one number the later wins.
void buildTrackIndex(const u8* module, PlayerState& state);
