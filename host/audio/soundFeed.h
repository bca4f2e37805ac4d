// The OPL2's writes on their way to a sound output (a WAV, a video, the
// audio device): each program keeps the writes a rendering has not reached
// yet here, or hands over the emulated PC's log of a present, and gets back
// the samples up to a time, which it passes on at once. The writes and the
// samples' storage are kept between calls, so a long rendering allocates
// nothing once they have grown to a batch's worth.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/audio/soundRender.h"
#include "host/pc/clock.h"
#include "host/pc/oplPort.h"

class SoundFeed {
public:
    explicit SoundFeed(std::uint32_t outputRateHz = SoundRenderer::nativeRateHz,
                       SoundRenderer::Resampling resampling = SoundRenderer::Resampling::best)
        : renderer_(outputRateHz, resampling) {}

    SoundRenderer& renderer() { return renderer_; }

    // Keeps a write for the next renderPending.
    void write(const StampedOplWrite& write) { pending_.push_back(write); }
    const std::vector<StampedOplWrite>& pending() const { return pending_; }

    // The samples returned stay valid until the next call.
    // Renders the kept writes up to `until`, and forgets them.
    std::span<const std::int16_t> renderPending(ClockUnits until);
    // Renders `writes`, kept by the caller, up to `until`.
    std::span<const std::int16_t> render(std::span<const StampedOplWrite> writes, ClockUnits until);
    // The resampler's tail, once no more writes will come.
    std::span<const std::int16_t> finish();

private:
    SoundRenderer renderer_;
    std::vector<StampedOplWrite> pending_;
    std::vector<std::int16_t> samples_;
};
