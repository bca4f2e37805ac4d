/*
 * Carries out the effect commands through two tables indexed by command number, one for rows and
 * one for ticks; a null entry means the command does nothing there. Slides and portamento leave
 * the channel's note and octave alone and move its pitchOffset, so the change lasts into later
 * calls. Jumps are only recorded in playerVariables. Command 9 picks a further routine by the tens
 * digit of its parameter.
 */
#include "music/commands.h"

#include "music/oplVoice.h"
#include "music/playerControl.h"
#include "opl2/registers.h"

namespace {

constexpr u8 depthRegister = opl2::reg::rhythm;
constexpr u8 amDepthBit = opl2::bit::deepTremolo;
constexpr u8 vibratoDepthBit = opl2::bit::deepVibrato;
constexpr u8 maxRowSpeed = 31;
constexpr u8 jumpRowMask = 0x3F;
constexpr u8 arpeggioSteps = 3;
constexpr u8 extendedSlots = 10;      // by the param's tens digit; 10..12 do nothing
constexpr u32 tempoClockHz = 1193180; // the figure tempo divisors are computed from

u8 tens(u8 param) { return param / 10; }
u8 units(u8 param) { return param % 10; }

i16 basePitch(const ChannelState& ch) { return static_cast<i16>(LinearPitch(ch.note, ch.octave)); }

// The note's own pitch plus what the slides have added. Code that clamps this sum must also
// correct pitchOffset, or the next step starts from the unclamped value.
i16 soundingPitch(const ChannelState& ch) {
    return static_cast<i16>(basePitch(ch) + ch.pitchOffset);
}

void arpeggioReset(const u8*, PlayerState& state, u8 channel, u8) {
    state.channels[channel].arpStep = 0;
}

// Cycles through the note itself, the note plus the tens digit and the note plus the units digit:
// 47 plays +0, +4, +7. The channel's note is not changed, so each step starts from the same base.
void arpeggioTick(const u8*, PlayerState& state, u8 channel, u8 param) {
    if (param == 0) {
        return;
    }
    ChannelState& ch = state.channels[channel];
    const u8 step = ch.arpStep;
    ch.arpStep = static_cast<u8>((step + 1) % arpeggioSteps);
    u8 n = ch.note;
    u8 o = ch.octave;
    if (step == 1) {
        n = static_cast<u8>(n + tens(param));
    } else if (step == 2) {
        n = static_cast<u8>(n + units(param));
    }
    // Notes count from 1, so a note equal to notesPerOctave is still in its octave and only a
    // larger one carries over. Past octave 7 the pitch is held at the top note.
    if (n > amdLayout::notesPerOctave) {
        n = static_cast<u8>(n - amdLayout::notesPerOctave);
        ++o;
        if (o >= 8) {
            o = 7;
            n = amdLayout::notesPerOctave;
        }
    }
    writePitch(channel, static_cast<i16>(LinearPitch(n, o) + ch.pitchOffset));
}

// Pitches are compared as signed values, so a pitch that a large downward
// step has taken below 0 counts as low, not as above the ceiling.
void slideUp(const u8*, PlayerState& state, u8 channel, u8 param) {
    ChannelState& ch = state.channels[channel];
    ch.pitchOffset = static_cast<i16>(ch.pitchOffset + param);
    i16 p = soundingPitch(ch);
    if (p >= pitchCeiling) {
        // The offset is cut back to what just reaches the ceiling, so a later slide down takes
        // effect at once.
        ch.pitchOffset = static_cast<i16>(pitchCeiling - basePitch(ch));
        p = pitchCeiling;
    }
    writePitch(channel, p);
}

void slideDown(const u8*, PlayerState& state, u8 channel, u8 param) {
    ChannelState& ch = state.channels[channel];
    ch.pitchOffset = static_cast<i16>(ch.pitchOffset - param);
    i16 p = soundingPitch(ch);
    if (p < pitchFloor) {
        ch.pitchOffset = static_cast<i16>(-basePitch(ch));
        p = pitchFloor;
    }
    writePitch(channel, p);
}

void setVolume(const u8* module, PlayerState& state, u8 channel, u8 param) {
    state.channels[channel].volume = param;
    refreshVolume(module, state, channel);
}

void positionJump(const u8*, PlayerState&, u8, u8 param) {
    playerVariables.jumpOrder = param;
    playerVariables.jumpRow = 0;
    playerVariables.jumpPending = 1;
}

// Sets order, row and flag together, as positionJump does, so if both run before the jump is
// taken, the later one wins outright. The row is masked to 0..63: 70 becomes 6.
void patternBreak(const u8*, PlayerState& state, u8, u8 param) {
    playerVariables.jumpRow = param & jumpRowMask;
    playerVariables.jumpOrder = static_cast<u8>(state.orderPos + 1);
    playerVariables.jumpPending = 1;
}

// The parameter has three ranges: 0 loads the stopped divisor, 1 to 31 set the row speed, and 32
// upwards set the tempo, which is ignored when the caller drives the player.
void setSpeed(const u8*, PlayerState& state, u8, u8 param) {
    if (param == 0) {
        loadTimerDivisor(timerStoppedDivisor);
    } else if (param <= maxRowSpeed) {
        state.speed = param;
        // The running count is replaced as well, so it does not go on from the old speed.
        state.tickCount = param;
    } else if (playerVariables.playMode != PlayMode::callerDriven) {
        // The smallest parameter here is 32, giving 37286, so the quotient fits 16 bits; 125 gives
        // 9545.
        loadTimerDivisor(static_cast<u16>(tempoClockHz / param));
    }
}

// Moves the sounding pitch towards the target by portaSpeed and stops exactly on it: from 100 to
// 110 at speed 4 it goes 104, 108, 110. The pitch and pitchOffset move in step, so the next call
// resumes where this one ended.
void portamentoStep(const u8*, PlayerState& state, u8 channel, u8) {
    ChannelState& ch = state.channels[channel];
    const i16 target = static_cast<i16>(ch.portaTarget);
    i16 current = soundingPitch(ch);
    if (current < target) {
        current = static_cast<i16>(current + ch.portaSpeed);
        ch.pitchOffset = static_cast<i16>(ch.pitchOffset + ch.portaSpeed);
        if (current > target) {
            current = target;
            ch.pitchOffset = static_cast<i16>(target - basePitch(ch));
        }
    } else if (current > target) {
        current = static_cast<i16>(current - ch.portaSpeed);
        ch.pitchOffset = static_cast<i16>(ch.pitchOffset - ch.portaSpeed);
        if (current < target) {
            current = target;
            ch.pitchOffset = static_cast<i16>(target - basePitch(ch));
        }
    }
    writePitch(channel, current);
}

void tonePortamento(const u8* module, PlayerState& state, u8 channel, u8 param) {
    // Without a note in the event the old target stays, and the tick routine goes on approaching
    // it.
    if (state.evNote == 0) {
        return;
    }
    // The event's note is only the target; the channel's own note remains the base that
    // pitchOffset is measured from.
    state.channels[channel].portaTarget = LinearPitch(state.evNote, state.evOctave);
    portamentoStep(module, state, channel, param);
}

void setDepthBit(u8 bit, u8 param) {
    // The register holds other bits too and is written whole, so the change is made in the shadow
    // copy, which keeps them.
    u8& shadow = playerVariables.rhythmShadow;
    shadow = static_cast<u8>(units(param) != 0 ? shadow | bit : shadow & ~bit);
    OplWriter(depthRegister, shadow);
}

void amDepth(const u8*, PlayerState&, u8, u8 param) { setDepthBit(amDepthBit, param); }
void vibratoDepth(const u8*, PlayerState&, u8, u8 param) { setDepthBit(vibratoDepthBit, param); }

void volumeUp(const u8* module, PlayerState& state, u8 channel, u8 param) {
    ChannelState& ch = state.channels[channel];
    // Summed in 16 bits, so a large volume cannot wrap past 255 before it is compared with the
    // limit.
    const u16 v = static_cast<u16>(ch.volume + units(param));
    ch.volume = static_cast<u8>(v > fullVolume ? fullVolume : v);
    refreshVolume(module, state, channel);
}

void volumeDown(const u8* module, PlayerState& state, u8 channel, u8 param) {
    ChannelState& ch = state.channels[channel];
    ch.volume = static_cast<u8>(ch.volume > units(param) ? ch.volume - units(param) : 0);
    refreshVolume(module, state, channel);
}

// clang-format off
constexpr EffectRoutine extendedRowEffects[extendedSlots] = {
    amDepth, vibratoDepth, volumeUp, volumeDown, volumeUp, volumeDown,
    nullptr, nullptr, nullptr, nullptr,
};
// clang-format on

// clang-format off
constexpr EffectRoutine extendedTickEffects[extendedSlots] = {
    nullptr, nullptr, volumeUp, volumeDown, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
};
// clang-format on

void runExtended(const EffectRoutine (&table)[extendedSlots], const u8* module, PlayerState& state,
                 u8 channel, u8 param) {
    // The tens digit can reach 25, hence the bound check before the lookup. The routine gets the
    // whole parameter and takes the units itself: 26 raises the volume by 6 on rows and ticks, 46
    // on rows only.
    const u8 slot = tens(param);
    if (slot < extendedSlots && table[slot] != nullptr) {
        table[slot](module, state, channel, param);
    }
}

void extendedRow(const u8* module, PlayerState& state, u8 channel, u8 param) {
    runExtended(extendedRowEffects, module, state, channel, param);
}

void extendedTick(const u8* module, PlayerState& state, u8 channel, u8 param) {
    runExtended(extendedTickEffects, module, state, channel, param);
}

} // namespace

// clang-format off
const EffectRoutine rowEffects[commandSlots] = {
    arpeggioReset, slideUp,  slideDown,      nullptr,     setVolume, positionJump,
    patternBreak,  setSpeed, tonePortamento, extendedRow, nullptr,   nullptr,
    nullptr,       nullptr,  nullptr,        nullptr,
};
// clang-format on

// clang-format off
const EffectRoutine tickEffects[commandSlots] = {
    arpeggioTick, slideUp, slideDown,      nullptr,      nullptr, nullptr,
    nullptr,      nullptr, portamentoStep, extendedTick, nullptr, nullptr,
    nullptr,      nullptr, nullptr,        nullptr,
};
// clang-format on
