// amdplay's outputs of the channels: --channels, the rendering's writes
// into the nine channels' WAV files, a second of song at a time as it is
// reached; --scope, into the oscilloscope video as each frame is reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/audio/channelWavs.h"
#include "host/modplayer/songRender.h"
#include "host/video/scopeVideo.h"

// Both outputs hold the writes given since they last rendered, and may
// render up to a time only once every write before it has been given.
class PendingWritesOutput : public RenderOutput {
public:
    void write(ClockUnits time, std::uint8_t reg, std::uint8_t value) override {
        pending.push_back({time, reg, value});
    }

protected:
    bool everyWriteGivenBefore(ClockUnits now) const {
        return pending.empty() || now > pending.back().time;
    }
    std::vector<StampedOplWrite> pending;
};

class ChannelsOutput : public PendingWritesOutput {
public:
    explicit ChannelsOutput(ChannelWavs& wavs) : wavs_(wavs) {}
    void reached(ClockUnits now) override;
    void finish(ClockUnits end) override;
    bool failed() const override { return failed_; }

private:
    void renderUntil(ClockUnits time);

    ChannelWavs& wavs_;
    ClockUnits renderedTo_ = 0;
    bool failed_ = false;
};

class ScopeOutput : public PendingWritesOutput {
public:
    explicit ScopeOutput(ScopeVideo& video) : video_(video) {}
    void beforeTick(const PlayerState& state, ClockUnits time) override {
        video_.instrumentsAt(time, state);
    }
    void reached(ClockUnits now) override;
    void finish(ClockUnits end) override;
    bool failed() const override { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    ScopeVideo& video_;
    std::string error_;
};
