// The samples between their producer (the show's thread, or a player) and
// the audio device's callback, which pulls them. The ring counts what the
// device has really been given, which is the audio clock, and the samples it
// had to make up with silence once playback had begun: the underruns.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

// Where playback stood at the device's last pull.
struct AudioPosition {
    std::uint64_t samplesPlayed = 0; // real samples handed to the device
    std::uint64_t pulledAtNs = 0;    // monotonic time of that pull; 0 before the first
};

class SampleRing {
public:
    explicit SampleRing(std::size_t capacity);

    // Appends what fits and returns how many samples that was.
    std::size_t push(std::span<const std::int16_t> samples);
    // Fills `out`, making up a shortfall with silence; a shortfall counts
    // as an underrun only between the first push and finish().
    void pull(std::span<std::int16_t> out, std::uint64_t nowNs);
    // The producer is done: later shortfalls are the end, not underruns.
    void finish();

    std::size_t waiting() const;
    AudioPosition position() const;
    // Both at one moment, so no pull falls between them.
    std::size_t waiting(AudioPosition& position) const;
    std::uint64_t underrunSamples() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::size_t readAt_ = 0;
    std::size_t waiting_ = 0;
    bool started_ = false;
    bool finished_ = false;
    AudioPosition position_;
    std::uint64_t underrunSamples_ = 0;
};

// The samples played by `nowNs`: those pulled, plus the time since the
// pull, at most one pull's worth ahead, so the clock moves smoothly between
// the device's pulls and stops when the samples stop.
std::uint64_t samplesPlayedBy(const AudioPosition& position, std::uint64_t nowNs,
                              std::uint32_t rateHz, std::uint32_t pullSamples);
