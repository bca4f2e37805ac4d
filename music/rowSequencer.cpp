/*
 * Steps the song through its patterns. On a row tick playerTick loads the pattern if the row is 0,
 * lets each channel take its next packed item, and then has advancePosition choose what the next
 * row tick plays. On the other ticks perTickPass runs the effect that channelStep left in each
 * channel. A jump is passed through playerVariables, which is why jumpPending is cleared before
 * the channels are stepped and read after them.
 */
#include "music/rowSequencer.h"

#include "music/amdModule.h"
#include "music/commands.h"
#include "music/oplVoice.h"

namespace {

using namespace amdLayout;

constexpr u8 portamentoCommand = 8;
constexpr u8 noEventBit = 0x80;
constexpr u8 skipRowsMask = 0x7F;

void perTickPass(const u8* module, PlayerState& state) {
    for (u8 c = 0; c < channels; ++c) {
        const ChannelState& ch = state.channels[c];
        const EffectRoutine routine = tickEffects[ch.command & commandMask];
        if ((state.skipCount[c] & noEventBit) == 0 && routine != nullptr) {
            routine(module, state, c, ch.param);
        }
    }
}

void channelStep(const u8* module, PlayerState& state, u8 c) {
    ChannelState& ch = state.channels[c];
    // The decrement leaves bit 7 alone. Run byte 0x83 stores 0x82, the next two rows make it 0x81
    // and 0x80, and the row after that reads a new item: three empty rows in all.
    if ((state.skipCount[c] & skipRowsMask) != 0) {
        --state.skipCount[c];
        return;
    }
    state.skipCount[c] = 0;
    const u8 b = module[state.trackCursor[c]];
    if (isRunByte(b)) {
        ++state.trackCursor[c];
        state.skipCount[c] = static_cast<u8>(b - 1);
        return;
    }
    const TrackEvent ev = decodeTrackEvent(module, state.trackCursor[c]);
    state.trackCursor[c] = static_cast<u16>(state.trackCursor[c] + eventBytes);
    // noteOn takes the event from these fields, not from the channel, so they must be filled
    // before it is called.
    state.evParam = ev.param;
    state.evCommand = ev.command;
    state.evInstrument = ev.instrument;
    state.evOctave = ev.octave;
    state.evNote = ev.note;

    if (ev.instrument != 0) {
        ch.instrument = ev.instrument;
        ch.volume = fullVolume;
    }
    // A note that comes with tone portamento does not restart the channel, which keeps its note
    // and pitch offset.
    const bool startsNote = ev.note != 0 && ev.command != portamentoCommand;
    if (startsNote) {
        ch.note = ev.note;
        ch.octave = ev.octave;
        ch.pitchOffset = 0;
    } else {
        // An instrument given without a new note has just set the volume to 63, so the chip's
        // levels must be rewritten.
        refreshVolume(module, state, c);
    }
    ch.command = ev.command;
    ch.param = ev.param;
    if (ev.param != 0) {
        ch.portaSpeed = ev.param;
    }
    if (rowEffects[ev.command] != nullptr) {
        rowEffects[ev.command](module, state, c, ev.param);
    }
    if (startsNote) {
        // Coming after the row effect, the note's levels are scaled by whatever volume that effect
        // left.
        noteOn(module, state, c);
    }
}

// After a jump into the middle of a pattern: each channel's cursor moves
// over `rows` rows, and the run in hand, if any, carries on.
void walkToRow(const u8* module, PlayerState& state, u8 rows) {
    for (u8 c = 0; c < channels; ++c) {
        u8 remaining = 0;
        for (u8 r = 0; r < rows; ++r) {
            if (remaining != 0) {
                --remaining;
                continue;
            }
            const u8 b = module[state.trackCursor[c]];
            if (isRunByte(b)) {
                ++state.trackCursor[c];
                remaining = static_cast<u8>((b & runCountMask) - 1);
            } else {
                state.trackCursor[c] = static_cast<u16>(state.trackCursor[c] + eventBytes);
            }
        }
        // For an event followed by a run of 6, walking 3 rows leaves 4 empty rows. Bit 7 keeps the
        // per-tick effects off until the target row is read.
        state.skipCount[c] = static_cast<u8>(noEventBit | remaining);
    }
}

void advancePosition(const u8* module, PlayerState& state) {
    const u8 songLength = module[songLengthOffset];
    if (playerVariables.jumpPending != 0) {
        state.orderPos = playerVariables.jumpOrder;
        state.row = playerVariables.jumpRow;
        // playerTick loads a pattern only at row 0, so a jump to a later row must load it and walk
        // the cursors here.
        if (state.row != 0 && state.orderPos < songLength) {
            loadPattern(module, state);
            walkToRow(module, state, state.row);
        } else if (state.row != 0) {
            // The target is past the song's end, so the test below restarts the song at order 0,
            // row 0; until then no per-tick effect runs.
            for (u8& skip : state.skipCount) {
                skip = noEventBit;
            }
        }
    } else {
        ++state.row;
        if (state.row < rowsPerTrack) {
            return;
        }
        state.row = 0;
        ++state.orderPos;
    }
    if (state.orderPos >= songLength) {
        state.orderPos = 0;
        state.row = 0;
    }
}

} // namespace

void loadPattern(const u8* module, PlayerState& state) {
    const u8 pattern = module[ordersOffset + state.orderPos];
    for (u8 c = 0; c < channels; ++c) {
        state.trackCursor[c] = state.trackTable[patternTrack(module, pattern, c)];
        state.skipCount[c] = 0;
    }
}

void playerTick(const u8* module, PlayerState& state) {
    if (playerVariables.oplPresent == 0) {
        return;
    }
    // A count of 1 makes this the row tick, so speed 1 gives a row on every tick.
    const u8 t = static_cast<u8>(state.tickCount - 1);
    if (t != 0) {
        state.tickCount = t;
        perTickPass(module, state);
        return;
    }
    state.tickCount = state.speed;
    if (state.row == 0) {
        loadPattern(module, state);
    }
    playerVariables.jumpPending = 0;
    for (u8 c = 0; c < channels; ++c) {
        channelStep(module, state, c);
    }
    advancePosition(module, state);
}
