#include "host/modplayer/songRender.h"

#include <cmath>
#include <set>
#include <utility>

#include "host/pc/emulatedPc.h"
#include "music/playerClock.h"
#include "music/rowSequencer.h"

namespace {

// A fresh machine with its card, and the player's variables as loaded.
EmulatedPc& freshMachine() {
    resetEmulatedPc();
    resetPlayerVariables();
    return emulatedPc();
}

void drain(EmulatedPc& machine, RenderOutput& output) {
    for (const StampedOplWrite& w : machine.opl.writes()) {
        output.write(w.time, w.reg, w.value);
    }
    machine.opl.clearWrites();
}

PlayerState renderState;

} // namespace

void renderSong(const std::vector<std::uint8_t>& module, RenderMode mode, double seconds,
                RenderOutput& output) {
    EmulatedPc& machine = freshMachine();
    const auto frames = static_cast<std::uint64_t>(std::llround(seconds * virtualTime::framesPerSecond));
    if (mode == RenderMode::frames) {
        pc::disableInterrupts(); // as the intro runs
        playerInit(module.data(), renderState, callerDrivenMode);
    } else {
        playerInit(module.data(), renderState, 0);
    }
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
        machine.advanceTo(std::max(machine.now(), frame * virtualTime::frameUnits));
        if (mode == RenderMode::frames && frameDividerDue()) {
            playerTick(module.data(), renderState);
        }
        drain(machine, output);
        output.reached(machine.now());
        if (output.stopped()) {
            break;
        }
    }
    playerShutdown();
    drain(machine, output);
    output.finish(machine.now());
}

std::uint64_t songPassTicks(const std::vector<std::uint8_t>& module, std::uint64_t limit) {
    EmulatedPc& machine = freshMachine();
    pc::disableInterrupts();
    playerInit(module.data(), renderState, callerDrivenMode);
    std::set<std::pair<int, int>> played;
    for (std::uint64_t tick = 1; tick <= limit; ++tick) {
        const bool rowTick = renderState.tickCount == 1;
        if (rowTick && !played.insert({renderState.orderPos, renderState.row}).second) {
            return tick - 1;
        }
        playerTick(module.data(), renderState);
        machine.opl.clearWrites();
    }
    return limit;
}
