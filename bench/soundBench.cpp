// The price of a WAV's sample rate: twenty seconds of the embedded song
// through SoundRenderer, frame by frame as the recorder renders it, at the
// chip's own rate and resampled for files to 48 and 44.1 kHz, and for live
// output to 48 kHz, at a fixed ratio and steered every frame as the window
// steers it. songSecondsPerSecond is the speed; the goal is a 48 kHz file
// at no more than 1.5 times the time of a native one. On a busy machine run
// it with --benchmark_repetitions=10 and compare the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "assets/assets.h"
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

} // namespace
