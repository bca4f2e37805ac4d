#include "host/audio/steerableResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

namespace {

// The top of hearing, kept flat wherever the output rate leaves room for it.
constexpr double audibleLimitHz = 20000;
// Below that room, the share of the stop band's edge that stays flat.
constexpr double narrowPassShare = 0.91;
// Images and aliases at this depth lie below 16-bit rounding (about -98 dB
// of full scale), with room for the blend of neighbouring offsets.
constexpr double stopAttenuationDb = 110;
// Fractional offsets the taps are kept at; between two, the blend's error
// stays below the stop band.
constexpr std::size_t offsets = 256;
// The sums run in eight independent lanes, two vectors of four (GCC's and
// Clang's vector extension, SSE on x86-64, SIMD128 in WebAssembly); each
// lane adds in the source's order, so every build gets the same bits.
using Quad = float __attribute__((vector_size(16)));
constexpr std::size_t quadLanes = 4;
constexpr std::size_t lanes = 2 * quadLanes;

Quad loadQuad(const float* from) {
    Quad quad;
    std::memcpy(&quad, from, sizeof quad);
    return quad;
}

// The modified Bessel function of the first kind, order 0, by its series.
double besselI0(double x) {
    double sum = 1;
    double term = 1;
    const double quarterSquare = x * x / 4;
    for (int k = 1; term > sum * 1e-17; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// Kaiser's estimates of the window's shape and length for a stop band
// `attenuationDb` deep after a transition `width` wide (in cycles per sample).
double kaiserBeta(double attenuationDb) { return 0.1102 * (attenuationDb - 8.7); }
double kaiserTaps(double attenuationDb, double width) {
    return (attenuationDb - 7.95) / (14.36 * width);
}

std::int16_t toPcm(float value) {
    const float held = std::clamp(value, float{std::numeric_limits<std::int16_t>::min()},
                                  float{std::numeric_limits<std::int16_t>::max()});
    return static_cast<std::int16_t>(held + std::copysign(0.5f, held)); // to the nearest, ties away
}

template <class Sample> Sample converted(float value) {
    if constexpr (std::is_same_v<Sample, std::int16_t>) {
        return toPcm(value);
    } else {
        return value;
    }
}

} // namespace

SteerableResampler::SteerableResampler(std::uint32_t inputRateHz, std::uint32_t outputRateHz,
                                       double maxAdjustment)
    : nominalStep_(static_cast<double>(inputRateHz) / outputRateHz),
      lowestFactor_(1 - maxAdjustment), highestFactor_(1 + maxAdjustment), step_(nominalStep_),
      targetStep_(nominalStep_) {
    const double input = inputRateHz;
    // Nothing may alias even at the lowest output rate; the pass band ends
    // short of the stop band by a transition the filter can make.
    const double stopEdgeHz = std::min(lowestFactor_ * outputRateHz, input) / 2;
    const double passEdgeHz = std::min(audibleLimitHz, narrowPassShare * stopEdgeHz);
    const double cutoff = (passEdgeHz + stopEdgeHz) / 2 / input; // cycles per input sample
    const double width = (stopEdgeHz - passEdgeHz) / input;
    const auto wanted = static_cast<std::size_t>(std::ceil(kaiserTaps(stopAttenuationDb, width)));
    taps_ = (wanted + lanes - 1) / lanes * lanes;

    // Row r holds the taps for an output r / offsets of a sample past the
    // input sample at taps_ / 2 - 1 in its window: tap j weighs the window's
    // sample j, at distance t from the output.
    const double half = static_cast<double>(taps_) / 2;
    const double beta = kaiserBeta(stopAttenuationDb);
    const double windowScale = 1 / besselI0(beta);
    table_.assign((offsets + 1) * taps_, 0.0f);
    for (std::size_t r = 0; r <= offsets; ++r) {
        const double fraction = static_cast<double>(r) / offsets;
        for (std::size_t j = 0; j < taps_; ++j) {
            const double t = fraction + half - 1 - static_cast<double>(j);
            const double x = 2 * cutoff * t;
            const double sinc =
                x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double u = t / half;
            const double window =
                u * u >= 1 ? 0 : besselI0(beta * std::sqrt(1 - u * u)) * windowScale;
            table_[r * taps_ + j] = static_cast<float>(2 * cutoff * sinc * window);
        }
    }
    // Silence before the first sample fills the window of the first output.
    const std::size_t before = taps_ / 2 - 1;
    history_.assign(before, 0.0f);
    historyStart_ = -static_cast<std::int64_t>(before);
}

void SteerableResampler::setFactor(double factor, std::size_t slewSamples) {
    targetStep_ = nominalStep_ / std::clamp(factor, lowestFactor_, highestFactor_);
    slewLeft_ = slewSamples;
    if (slewLeft_ == 0) {
        step_ = targetStep_;
    }
}

float SteerableResampler::at(const float* window, double fraction) const {
    const double scaled = fraction * offsets;
    const auto row = static_cast<std::size_t>(scaled);
    const auto blend = static_cast<float>(scaled - static_cast<double>(row));
    const float* lower = table_.data() + row * taps_;
    const float* upper = lower + taps_;
    Quad low0{}, low1{}, high0{}, high1{};
    for (std::size_t j = 0; j < taps_; j += lanes) {
        const Quad in0 = loadQuad(window + j);
        const Quad in1 = loadQuad(window + j + quadLanes);
        low0 += loadQuad(lower + j) * in0;
        low1 += loadQuad(lower + j + quadLanes) * in1;
        high0 += loadQuad(upper + j) * in0;
        high1 += loadQuad(upper + j + quadLanes) * in1;
    }
    // The blend of the two offsets' sums is taken lane by lane, and the
    // lanes added last.
    const Quad low = low0 + low1;
    const Quad blended = low + blend * (high0 + high1 - low);
    return (blended[0] + blended[1]) + (blended[2] + blended[3]);
}

template <class Sample>
void SteerableResampler::produce(std::vector<Sample>& out, std::int64_t inputEnd) {
    const auto ahead = static_cast<std::int64_t>(taps_ / 2);
    const std::int64_t last = historyStart_ + static_cast<std::int64_t>(history_.size()) - 1;
    while (nextWhole_ + ahead <= last && nextWhole_ < inputEnd) {
        const float* window = history_.data() + (nextWhole_ - ahead + 1 - historyStart_);
        out.push_back(converted<Sample>(at(window, nextFraction_)));
        if (slewLeft_ > 0) {
            step_ += (targetStep_ - step_) / static_cast<double>(slewLeft_);
            --slewLeft_;
        }
        nextFraction_ += step_;
        const auto whole = static_cast<std::int64_t>(nextFraction_); // the floor: never negative
        nextWhole_ += whole;
        nextFraction_ -= static_cast<double>(whole);
    }
    // Keep what the next output's window reads.
    const std::int64_t keepFrom = nextWhole_ - ahead + 1;
    history_.erase(history_.begin(), history_.begin() + (keepFrom - historyStart_));
    historyStart_ = keepFrom;
}

template <class Sample> void SteerableResampler::end(std::vector<Sample>& out) {
    const std::int64_t inputEnd = historyStart_ + static_cast<std::int64_t>(history_.size());
    history_.resize(history_.size() + taps_ / 2, 0.0f);
    produce(out, inputEnd);
}

void SteerableResampler::process(std::span<const std::int16_t> in, std::vector<std::int16_t>& out) {
    history_.insert(history_.end(), in.begin(), in.end());
    produce(out, std::numeric_limits<std::int64_t>::max());
}

void SteerableResampler::process(std::span<const float> in, std::vector<float>& out) {
    history_.insert(history_.end(), in.begin(), in.end());
    produce(out, std::numeric_limits<std::int64_t>::max());
}

void SteerableResampler::finish(std::vector<std::int16_t>& out) { end(out); }
void SteerableResampler::finish(std::vector<float>& out) { end(out); }
