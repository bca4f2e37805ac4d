// Where a song's loop is, and following the player through a run to mark
// it in the VGM file. Past its last order position a song starts again at
// order position 0, row 0, or a jump sends it back to an earlier one: the
// first row it plays a second time is where its loop begins.
#pragma once

#include <cstdint>
#include <optional>

#include "host/vgm/vgmWriter.h"
#include "music/playerState.h"

struct SongPosition {
    std::uint8_t order;
    std::uint8_t row;
    bool operator==(const SongPosition&) const = default;
};

struct SongLoop {
    SongPosition restart;    // the row the song comes back to
    std::uint64_t passTicks; // from the player's start to that return
};

// How far a song is followed for its return: an hour of ticks at 46 2/3
// a second.
inline constexpr std::uint64_t songLoopSearchTicks = 168000;

// Plays the module's rows, silently and in caller-driven mode, up to the
// first row played twice; none if no row comes back within `tickLimit`
// ticks. The order of rows is the same in either play mode. Uses the
// emulated PC and the player's variables, and leaves them for a reset.
// The module must have passed checkAmdModule.
std::optional<SongLoop> findSongLoop(const std::uint8_t* module, std::uint64_t tickLimit);

// Watches a run tick by tick: the first time the restart row plays, the
// VGM's loop begins there; each later time, the song has come back.
class SongLoopWatch {
public:
    SongLoopWatch(std::optional<SongPosition> restart, VgmWriter& vgm)
        : restart_(restart), vgm_(vgm) {}

    // Before each tick of the player, with the state the tick will find
    // and the VGM sample it comes at.
    void beforeTick(const PlayerState& state, std::uint64_t sample);

    bool cameBack() const { return firstReturn_.has_value(); }
    // The sample at which the song first came back; a run that ends there
    // holds one whole pass.
    std::uint64_t firstReturn() const { return firstReturn_.value_or(0); }
    // True when the song came back to its loop at `sample`: a run that
    // ends there loops without a seam.
    bool cameBackAt(std::uint64_t sample) const { return cameBack() && lastReturn_ == sample; }

private:
    std::optional<SongPosition> restart_;
    VgmWriter& vgm_;
    bool started_ = false;
    std::optional<std::uint64_t> firstReturn_;
    std::uint64_t lastReturn_ = 0;
};
