// Stands in for the sound renderer until the OPL2 chip model's implementation lands, and is removed then.
// It renders silence: exactly as many samples as the output rate gives for
// the virtual time passed, so everything timed by the samples runs as it
// will with the chip.
#include "host/pc/soundRender.h"

struct SoundRenderer::State {
    std::uint32_t rateHz;
    std::uint64_t samplesOut = 0;
};

SoundRenderer::SoundRenderer(std::uint32_t outputRateHz)
    : state_(std::make_unique<State>(State{outputRateHz})) {}

SoundRenderer::~SoundRenderer() = default;

std::uint32_t SoundRenderer::outputRateHz() const { return state_->rateHz; }

void SoundRenderer::render(std::span<const StampedOplWrite>, ClockUnits until,
                           std::vector<std::int16_t>& out) {
    const std::uint64_t due = virtualTime::unitsToCount(until, state_->rateHz);
    if (due > state_->samplesOut) {
        out.insert(out.end(), due - state_->samplesOut, std::int16_t{0});
        state_->samplesOut = due;
    }
}
