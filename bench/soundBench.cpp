// The price of a WAV's sample rate: twenty seconds of the embedded song
// through SoundRenderer, frame by frame as the recorder renders it, at the
// chip's own rate and resampled for files to 48 and 44.1 kHz, and for live
// output to 48 kHz, at a fixed ratio and steered every frame as the window
// steers it. songSecondsPerSecond is the speed; the goal is a 48 kHz file
// at no more than 1.5 times the time of a native one. livePath is the
// window's whole sound path: steered by the rate follower against a device
// that runs fast, followed, and handed through the sample ring to the
// device's pulls. On a busy machine run it with --benchmark_repetitions=10
// and compare the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "assets/assets.h"
#include "host/audio/rateFollower.h"
#include "host/audio/sampleRing.h"
#include "host/audio/soundRender.h"
#include "host/modplayer/songRender.h"

namespace {

constexpr double songSeconds = 20;
// The window's steering: a ratio that wanders within its bound, a full
// swing every few seconds, set before each frame's sound.
constexpr double steeringDeviation = 0.003;
constexpr double steeringRadiansPerFrame = 0.02;

// The song's register writes, kept with the frame times the renderer is called at.
class CollectedSong : public RenderOutput {
public:
    void write(ClockUnits time, std::uint8_t reg, std::uint8_t value) override {
        writes.push_back({time, reg, value});
    }
    void reached(ClockUnits now) override { frameEnds.push_back({now, writes.size()}); }
    void finish(ClockUnits end) override { frameEnds.push_back({end, writes.size()}); }

    struct FrameEnd {
        ClockUnits time;
        std::size_t writesBefore;
    };
    std::vector<StampedOplWrite> writes;
    std::vector<FrameEnd> frameEnds;
};

const CollectedSong& song() {
    static const CollectedSong collected = [] {
        CollectedSong c;
        renderSong(std::vector<std::uint8_t>(assets::song, assets::song + assets::songBytes),
                   RenderMode::frames, songSeconds, c);
        return c;
    }();
    return collected;
}

enum class Steering { fixed, everyFrame };

void songPcm(benchmark::State& state, std::uint32_t rateHz, SoundRenderer::Resampling resampling,
             Steering steering = Steering::fixed) {
    const CollectedSong& collected = song();
    std::vector<std::int16_t> samples;
    std::size_t total = 0;
    for (auto _ : state) {
        SoundRenderer renderer(rateHz, resampling);
        std::size_t from = 0;
        double angle = 0;
        for (const CollectedSong::FrameEnd& end : collected.frameEnds) {
            if (steering == Steering::everyFrame) {
                renderer.adjustLiveRatio(1 + steeringDeviation * std::sin(angle));
                angle += steeringRadiansPerFrame;
            }
            samples.clear();
            renderer.render({collected.writes.data() + from, end.writesBefore - from}, end.time,
                            samples);
            from = end.writesBefore;
            total += samples.size();
        }
        samples.clear();
        renderer.finish(samples);
        total += samples.size();
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
    state.counters["songSecondsPerSecond"] = benchmark::Counter(
        songSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// SDL's dummy driver takes its samples about 5 % fast, so the follower
// adds a few samples to every frame besides steering the ratio.
constexpr std::uint32_t liveRateHz = 48000;
constexpr double deviceSpeed = 1.05;
constexpr std::size_t devicePullSamples = 512;
constexpr std::size_t targetBuffered = liveRateHz * 39 / 1000; // the window's 39 ms

void livePath(benchmark::State& state) {
    const CollectedSong& collected = song();
    const std::size_t frameSamples = liveRateHz / virtualTime::framesPerSecond;
    const double pulledPerFrame = deviceSpeed * liveRateHz / virtualTime::framesPerSecond;
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> followed;
    std::vector<std::int16_t> pulled(devicePullSamples);
    std::size_t total = 0;
    std::uint64_t added = 0;
    for (auto _ : state) {
        SoundRenderer renderer(liveRateHz, SoundRenderer::Resampling::live);
        RateFollower follower(targetBuffered);
        SampleRing ring(liveRateHz);
        std::size_t from = 0;
        double due = 0; // samples the device has yet to pull
        for (const CollectedSong::FrameEnd& end : collected.frameEnds) {
            renderer.adjustLiveRatio(follower.steer(ring.waiting(), frameSamples));
            samples.clear();
            renderer.render({collected.writes.data() + from, end.writesBefore - from}, end.time,
                            samples);
            from = end.writesBefore;
            followed.clear();
            follower.follow(samples, followed);
            total += ring.push(followed);
            for (due += pulledPerFrame; due >= devicePullSamples; due -= devicePullSamples) {
                ring.pull(pulled, 1);
            }
        }
        added = follower.stats().repeatedSamples;
        benchmark::DoNotOptimize(pulled.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
    state.counters["songSecondsPerSecond"] = benchmark::Counter(
        songSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Of one run: the follower's additions beyond the ratio.
    state.counters["addedSamples"] = static_cast<double>(added);
}

BENCHMARK_CAPTURE(songPcm, native, SoundRenderer::nativeRateHz, SoundRenderer::Resampling::best)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(songPcm, file48000, 48000, SoundRenderer::Resampling::best)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(songPcm, file44100, 44100, SoundRenderer::Resampling::best)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(songPcm, live48000, 48000, SoundRenderer::Resampling::live)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(songPcm, live48000steered, 48000, SoundRenderer::Resampling::live,
                  Steering::everyFrame)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(livePath)->Unit(benchmark::kMillisecond);

} // namespace
