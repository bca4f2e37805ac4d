// The effect commands: what each does on the row tick of its row and on
// the row's other ticks, looked up by command number.
#pragma once

#include "music/playerState.h"
#include "platform/types.h"

using EffectRoutine = void (*)(const u8* module, PlayerState& state, u8 channel, u8 param);

inline constexpr u8 commandSlots = 16;

// Empty entries do nothing.
extern const EffectRoutine rowEffects[commandSlots];
extern const EffectRoutine tickEffects[commandSlots];
