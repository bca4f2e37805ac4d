#include "host/modplayer/speakerOutput.h"

#include <chrono>
#include <thread>

namespace {

// How far the rendering may run ahead of the speakers: four device pulls,
// enough to ride out a late wake-up, short enough that Ctrl+C is prompt.
constexpr std::uint64_t leadPulls = 4;
constexpr auto pollInterval = std::chrono::milliseconds(2);

} // namespace

SpeakerOutput::SpeakerOutput(AudioOutput& audio, const std::atomic<bool>& stopRequested)
    : audio_(audio), stopRequested_(stopRequested), renderer_(audio.rateHz(), SoundRenderer::Resampling::live) {}

void SpeakerOutput::write(ClockUnits time, std::uint8_t reg, std::uint8_t value) {
    pending_.push_back({time, reg, value});
}

void SpeakerOutput::play(ClockUnits until) {
    renderer_.render(pending_, until, samples_);
    pending_.clear();
    audio_.push(samples_);
    pushedSamples_ += samples_.size();
    samples_.clear();
}

void SpeakerOutput::waitForLead(std::uint64_t leadSamples) const {
    while (!stopRequested_ && pushedSamples_ > audio_.playedSamples() + leadSamples) {
        std::this_thread::sleep_for(pollInterval);
    }
}

void SpeakerOutput::reached(ClockUnits now) {
    play(now);
    waitForLead(leadPulls * audio_.pullSamples());
}

void SpeakerOutput::finish(ClockUnits end) {
    play(end);
    renderer_.finish(samples_);
    audio_.push(samples_);
    pushedSamples_ += samples_.size();
    samples_.clear();
    waitForLead(0);
}
