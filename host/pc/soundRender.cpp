/*
 * Renders sound by running the chip up to each write's sample, applying the write, then running on
 * to the end time. The chip's output goes in chunks straight to the caller's vector at the native
 * rate, and through libsamplerate at any other. The chip's count of generated samples is the
 * stream position, so each render call carries on where the last one stopped. The finish call
 * comes last, since it tells the resampler that its input has ended.
 */
#include "host/pc/soundRender.h"

#include <samplerate.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "opl2/chip.h"

namespace {

// Chip samples rendered at a time; a frame at 70 Hz is about 710.
constexpr std::size_t chunkSamples = 4096;

} // namespace

// Lives as long as the renderer, so chip state and filter history carry across chunks and calls.
struct SoundRenderer::State {
    opl2::Chip chip;
    std::uint32_t outputRateHz;
    SRC_STATE* resampler = nullptr; // none at the native rate
    double ratio = 1.0;
    std::vector<std::int16_t> native = std::vector<std::int16_t>(chunkSamples);
    std::vector<float> in = std::vector<float>(chunkSamples);
    std::vector<float> resampled;

    void resample(std::size_t count, bool endOfInput, std::vector<std::int16_t>& out) {
        src_short_to_float_array(native.data(), in.data(), static_cast<int>(count));
        SRC_DATA data{};
        data.data_in = in.data();
        data.input_frames = static_cast<long>(count);
        data.src_ratio = ratio;
        data.end_of_input = endOfInput ? 1 : 0;
        // One pass may use only part of the input or fill the output buffer, so the loop repeats
        // until the input is used up. At the end of input it also goes on until a pass yields
        // nothing, which shows that the filter is drained.
        do {
            data.data_out = resampled.data();
            data.output_frames = static_cast<long>(resampled.size());
            if (const int error = src_process(resampler, &data); error != 0) {
                // Only a programming fault (a bad ratio or state) gets here.
                std::fprintf(stderr, "resampler: %s\n", src_strerror(error));
                std::abort();
            }
            const std::size_t before = out.size();
            out.resize(before + static_cast<std::size_t>(data.output_frames_gen));
            src_float_to_short_array(resampled.data(), out.data() + before,
                                     static_cast<int>(data.output_frames_gen));
            data.data_in += data.input_frames_used;
            data.input_frames -= data.input_frames_used;
        } while (data.input_frames > 0 || (endOfInput && data.output_frames_gen > 0));
    }

    // The target is exclusive: from 0, a target of 5000 makes chunks of 4096 and 904. A target
    // already reached makes nothing, so writes that share a sample apply back to back.
    void renderTo(std::uint64_t target, std::vector<std::int16_t>& out) {
        while (chip.samplesGenerated() < target) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(target - chip.samplesGenerated(), chunkSamples));
            chip.generate(native.data(), count);
            if (resampler == nullptr) {
                out.insert(out.end(), native.begin(), native.begin() + static_cast<std::ptrdiff_t>(count));
            } else {
                resample(count, false, out);
            }
        }
    }
};

SoundRenderer::SoundRenderer(std::uint32_t outputRateHz, Resampling resampling)
    : state_(std::make_unique<State>()) {
    state_->outputRateHz = outputRateHz;
    if (outputRateHz != nativeRateHz) {
        int error = 0;
        const int converter =
            resampling == Resampling::best ? SRC_SINC_BEST_QUALITY : SRC_SINC_MEDIUM_QUALITY;
        state_->resampler = src_new(converter, 1, &error);
        if (state_->resampler == nullptr) {
            std::fprintf(stderr, "resampler: %s\n", src_strerror(error));
            std::abort();
        }
        state_->ratio = static_cast<double>(outputRateHz) / nativeRateHz;
        // At 48000 Hz the ratio is about 0.9655, so a full chunk gives about 3954 samples, and the
        // buffer holds 64 more.
        state_->resampled.resize(static_cast<std::size_t>(chunkSamples * state_->ratio) + 64);
    }
}

// The resampler is a C handle that State does not free itself.
SoundRenderer::~SoundRenderer() {
    if (state_->resampler != nullptr) {
        src_delete(state_->resampler);
    }
}

std::uint32_t SoundRenderer::outputRateHz() const { return state_->outputRateHz; }

void SoundRenderer::render(std::span<const StampedOplWrite> writes, ClockUnits until,
                           std::vector<std::int16_t>& out) {
    for (const StampedOplWrite& write : writes) {
        state_->renderTo(oplSampleAt(write.time), out);
        state_->chip.write(write.reg, write.value);
    }
    // Carries the sound on past the last write; with no writes at all, notes already sounding
    // still play on.
    state_->renderTo(oplSampleAt(until), out);
}

void SoundRenderer::finish(std::vector<std::int16_t>& out) {
    if (state_->resampler != nullptr) {
        state_->resample(0, true, out);
    }
}
