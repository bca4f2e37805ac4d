#include "host/vgm/songLoop.h"

#include <bitset>

#include "assets/amdLayout.h"
#include "host/pc/emulatedPc.h"
#include "music/playerControl.h"
#include "music/rowSequencer.h"

namespace {

// The tick that finds the count at 1 is a row tick (it reaches zero).
bool isRowTick(const PlayerState& state) { return state.tickCount == 1; }

PlayerState searchState;

} // namespace

std::optional<SongLoop> findSongLoop(const std::uint8_t* module, std::uint64_t tickLimit) {
    resetEmulatedPc();
    resetPlayerVariables();
    EmulatedPc& machine = emulatedPc();
    pc::disableInterrupts();
    playerInit(module, searchState, PlayMode::callerDriven);
    std::bitset<amdLayout::orderCount * amdLayout::rowsPerTrack> played;
    for (std::uint64_t tick = 1; tick <= tickLimit; ++tick) {
        if (isRowTick(searchState)) {
            const SongPosition at{searchState.orderPos, searchState.row};
            const std::size_t index = at.order * std::size_t{amdLayout::rowsPerTrack} + at.row;
            if (played[index]) {
                return SongLoop{at, tick - 1};
            }
            played[index] = true;
        }
        playerTick(module, searchState);
        machine.opl.clearWrites();
    }
    return std::nullopt;
}

void SongLoopWatch::beforeTick(const PlayerState& state, std::uint64_t sample) {
    if (!restart_ || !isRowTick(state) || SongPosition{state.orderPos, state.row} != *restart_) {
        return;
    }
    if (!started_) {
        started_ = true;
        vgm_.loopFrom(sample);
    } else {
        if (!firstReturn_) {
            firstReturn_ = sample;
        }
        lastReturn_ = sample;
    }
}
