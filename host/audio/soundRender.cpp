#include "host/audio/soundRender.h"

#include <soxr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/audio/steerableResampler.h"
#include "opl2/chip.h"

namespace {

// Chip samples rendered at a time; a frame at 70 Hz is about 710.
constexpr std::size_t chunkSamples = 4096;
// Room for the resampled chunk at the highest output rate, 192 kHz; the
// resampler is drained in turns when it has more.
constexpr std::size_t resampledSamples = 4 * chunkSamples;
// Outputs from 44.1 kHz up carry the whole audible band, and their files'
// filter is flat to 94 % of the Nyquist frequency (22.5 kHz at 48 kHz),
// the band the filter before it kept flat, at the same cost as libsoxr's
// usual 91 %. Lower rates keep the 91 %: their filter is already long in
// time, and a narrower edge would make it ring further ahead of an onset.
constexpr std::uint32_t fullBandRateHz = 44100;
constexpr double fullBandPassbandEnd = 0.94;
// Output samples over which a live ratio change is spread: about 20 ms.
constexpr double slewSeconds = 0.02;

// Only a programming fault (a bad rate, state or call) gets here.
[[noreturn]] void resamplerFault(const char* what) {
    std::fprintf(stderr, "resampler: %s\n", what);
    std::abort();
}

// 16-bit in and out, rounded to the nearest step without dither, so the
// output is a pure function of the chip's samples. 20-bit precision keeps
// the single-precision engine, the same on every x86-64 processor; the
// double one picks its code by CPU.
soxr_t makeFileResampler(std::uint32_t outputRateHz) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_LINEAR_PHASE);
    if (outputRateHz >= fullBandRateHz) {
        quality.passband_end = fullBandPassbandEnd;
    }
    soxr_error_t error = nullptr;
    soxr_t resampler =
        soxr_create(SoundRenderer::nativeRateHz, outputRateHz, 1, &error, &io, &quality, nullptr);
    if (error != nullptr) {
        resamplerFault(error);
    }
    return resampler;
}

} // namespace

struct SoundRenderer::State {
    opl2::Chip chip;
    std::uint32_t outputRateHz;
    soxr_t resampler = nullptr; // a file's, at a rate other than the native one
    std::unique_ptr<SteerableResampler> live;
    std::vector<std::int16_t> native = std::vector<std::int16_t>(chunkSamples);
    std::vector<std::int16_t> resampled;

    // `count` chip samples in, or with none the end of input: appends all
    // the output they complete.
    void resample(std::size_t count, std::vector<std::int16_t>& out) {
        const std::int16_t* in = count == 0 ? nullptr : native.data();
        for (;;) {
            std::size_t used = 0;
            std::size_t made = 0;
            if (const soxr_error_t error = soxr_process(resampler, in, count, &used,
                                                        resampled.data(), resampled.size(), &made);
                error != nullptr) {
                resamplerFault(error);
            }
            out.insert(out.end(), resampled.begin(),
                       resampled.begin() + static_cast<std::ptrdiff_t>(made));
            if (in != nullptr) {
                in += used;
                count -= used;
            }
            const bool drained = in == nullptr ? made == 0 : count == 0 && made < resampled.size();
            if (drained) {
                return;
            }
        }
    }

    void renderTo(std::uint64_t target, std::vector<std::int16_t>& out) {
        while (chip.samplesGenerated() < target) {
            const auto count = static_cast<std::size_t>(
                std::min<std::uint64_t>(target - chip.samplesGenerated(), chunkSamples));
            chip.generate(native.data(), count);
            if (live) {
                live->process({native.data(), count}, out);
            } else if (resampler != nullptr) {
                resample(count, out);
            } else {
                out.insert(out.end(), native.begin(),
                           native.begin() + static_cast<std::ptrdiff_t>(count));
            }
        }
    }
};

SoundRenderer::SoundRenderer(std::uint32_t outputRateHz, Resampling resampling)
    : state_(std::make_unique<State>()) {
    state_->outputRateHz = outputRateHz;
    if (resampling == Resampling::live) {
        state_->live =
            std::make_unique<SteerableResampler>(nativeRateHz, outputRateHz, maxLiveAdjustment);
    } else if (outputRateHz != nativeRateHz) {
        state_->resampler = makeFileResampler(outputRateHz);
        state_->resampled.resize(resampledSamples);
    }
}

SoundRenderer::~SoundRenderer() {
    if (state_->resampler != nullptr) {
        soxr_delete(state_->resampler);
    }
}

std::uint32_t SoundRenderer::outputRateHz() const { return state_->outputRateHz; }

void SoundRenderer::render(std::span<const StampedOplWrite> writes, ClockUnits until,
                           std::vector<std::int16_t>& out) {
    for (const StampedOplWrite& write : writes) {
        state_->renderTo(oplSampleAt(write.time), out);
        state_->chip.write(write.reg, write.value);
    }
    state_->renderTo(oplSampleAt(until), out);
}

void SoundRenderer::finish(std::vector<std::int16_t>& out) {
    if (state_->live) {
        state_->live->finish(out);
    } else if (state_->resampler != nullptr) {
        state_->resample(0, out);
    }
}

void SoundRenderer::adjustLiveRatio(double factor) {
    if (!state_->live) {
        resamplerFault("the ratio of a file's resampler is fixed");
    }
    state_->live->setFactor(factor, static_cast<std::size_t>(slewSeconds * state_->outputRateHz));
}
