/*
 * Drives the renderer with one reused sample buffer: each call empties it, has the renderer append
 * to it and returns a view of it, not a copy.
 */
#include "host/audio/soundFeed.h"

std::span<const std::int16_t> SoundFeed::renderPending(ClockUnits until) {
    render(pending_, until);
    // Cleared only after rendering, which reads the writes through a view of this vector.
    pending_.clear();
    return samples_;
}

std::span<const std::int16_t> SoundFeed::render(std::span<const StampedOplWrite> writes,
                                                ClockUnits until) {
    samples_.clear();
    renderer_.render(writes, until, samples_);
    return samples_;
}

std::span<const std::int16_t> SoundFeed::finish() {
    samples_.clear();
    renderer_.finish(samples_);
    return samples_;
}
