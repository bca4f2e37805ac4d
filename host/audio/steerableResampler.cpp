#include "host/audio/steerableResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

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
constexpr std::size_t offsetBits = 8;
constexpr std::size_t offsets = std::size_t{1} << offsetBits;
// Where the next output falls past a whole input sample, in 2^-40 of a
// sample (fine enough that the rate is exact to far below the figures the
// filter holds): the top bits pick the offset, the next 24 the blend.
constexpr int fractionBits = 40;
constexpr std::uint64_t fractionOne = std::uint64_t{1} << fractionBits;
constexpr std::uint64_t fractionMask = fractionOne - 1;
constexpr double fractionScale = static_cast<double>(fractionOne);
constexpr int offsetShift = fractionBits - static_cast<int>(offsetBits);
constexpr int blendBits = 24; // all a float holds exactly
constexpr int blendShift = offsetShift - blendBits;
constexpr float blendScale = 1.0f / static_cast<float>(1 << blendBits);
// The sums run in sixteen independent lanes per offset, four vectors of
// four (SSE on x86-64, SIMD128 in WebAssembly), so that no addition waits
// long for the one before; each lane adds in the source's order, so every
// build gets the same bits.
using Quad = SteerableResampler::Quad;
constexpr std::size_t quadLanes = 4;
constexpr std::size_t chains = 4;
constexpr std::size_t lanes = chains * quadLanes;
// Row lengths, in quads, whose sums are written out in full: those of 48
// and 44.1 kHz output with the live bound of 1 %. Others take the loop,
// with the same sums in the same order.
constexpr std::size_t quadsAt48000 = 24;
constexpr std::size_t quadsAt44100 = 48;

Quad loadQuad(const float* from) {
    Quad quad;
    std::memcpy(&quad, from, sizeof quad);
    return quad;
}

// The dot products of the window with two neighbouring offsets' taps,
// blended by `blend` (0: the lower offset, 1: the upper), lane by lane:
// the output is the sum of the lanes (laneSum). The first four quads start
// the lanes' sums and the rest add to them in order, written out chain by
// chain: GCC keeps named sums in registers where it spills an array of them.
template <std::size_t RowQuads>
[[gnu::always_inline]] inline Quad blendedLanes(const Quad* lower, const Quad* upper,
                                                const float* window, float blend,
                                                std::size_t rowQuads) {
    static_assert(chains == 4, "the sums below are written out for four chains");
    if constexpr (RowQuads != 0) {
        rowQuads = RowQuads;
    }
    Quad in = loadQuad(window);
    Quad low0 = lower[0] * in, high0 = upper[0] * in;
    in = loadQuad(window + quadLanes);
    Quad low1 = lower[1] * in, high1 = upper[1] * in;
    in = loadQuad(window + 2 * quadLanes);
    Quad low2 = lower[2] * in, high2 = upper[2] * in;
    in = loadQuad(window + 3 * quadLanes);
    Quad low3 = lower[3] * in, high3 = upper[3] * in;
#pragma GCC unroll 16
    for (std::size_t q = chains; q < rowQuads; q += chains) {
        const float* from = window + q * quadLanes;
        in = loadQuad(from);
        low0 += lower[q] * in;
        high0 += upper[q] * in;
        in = loadQuad(from + quadLanes);
        low1 += lower[q + 1] * in;
        high1 += upper[q + 1] * in;
        in = loadQuad(from + 2 * quadLanes);
        low2 += lower[q + 2] * in;
        high2 += upper[q + 2] * in;
        in = loadQuad(from + 3 * quadLanes);
        low3 += lower[q + 3] * in;
        high3 += upper[q + 3] * in;
    }
    const Quad low = (low0 + low1) + (low2 + low3);
    const Quad high = (high0 + high1) + (high2 + high3);
    return low + blend * (high - low);
}

float laneSum(Quad v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// laneSum of four outputs at once, in the same order: their lanes turned
// into four quads of one lane each, which add as the lanes do.
Quad laneSums(Quad a, Quad b, Quad c, Quad d) {
    const Quad ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Quad ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Quad cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Quad cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    const Quad lane0 = __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5);
    const Quad lane1 = __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7);
    const Quad lane2 = __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5);
    const Quad lane3 = __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7);
    return (lane0 + lane1) + (lane2 + lane3);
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

// To the nearest step, ties away from zero, held to 16 bits. Rounded
// before it is held, so that both compilers turn a run of them into vector
// code; a sum of 16-bit input never comes near the limits of 32 bits.
std::int16_t toPcm(float value) {
    const auto nearest = static_cast<std::int32_t>(value + std::copysign(0.5f, value));
    return static_cast<std::int16_t>(
        std::clamp<std::int32_t>(nearest, std::numeric_limits<std::int16_t>::min(),
                                 std::numeric_limits<std::int16_t>::max()));
}

std::uint64_t toFixedStep(double step) {
    return static_cast<std::uint64_t>(std::llround(step * fractionScale));
}

} // namespace

SteerableResampler::SteerableResampler(std::uint32_t inputRateHz, std::uint32_t outputRateHz,
                                       double maxAdjustment)
    : nominalStep_(static_cast<double>(inputRateHz) / outputRateHz),
      lowestFactor_(1 - maxAdjustment), highestFactor_(1 + maxAdjustment),
      step_(toFixedStep(nominalStep_)), targetStep_(step_) {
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
    table_.assign((offsets + 1) * taps_ / quadLanes, Quad{});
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
            table_[(r * taps_ + j) / quadLanes][j % quadLanes] =
                static_cast<float>(2 * cutoff * sinc * window);
        }
    }
    // Silence before the first sample fills the window of the first output.
    const std::size_t before = taps_ / 2 - 1;
    history_.assign(before, 0.0f);
    historyStart_ = -static_cast<std::int64_t>(before);
}

void SteerableResampler::setFactor(double factor, std::size_t slewSamples) {
    targetStep_ = toFixedStep(nominalStep_ / std::clamp(factor, lowestFactor_, highestFactor_));
    slewLeft_ = slewSamples;
    if (slewLeft_ == 0) {
        step_ = targetStep_;
    } else {
        // Equal steps, the last of which lands on the target exactly.
        const auto change = static_cast<std::int64_t>(targetStep_ - step_); // modulo 2^64: signed
        slewIncrement_ = static_cast<std::uint64_t>(change / static_cast<std::int64_t>(slewLeft_));
    }
}

std::size_t SteerableResampler::sumInto(std::vector<float>& sums, std::size_t from,
                                        std::int64_t inputEnd) {
    const auto ahead = static_cast<std::int64_t>(taps_ / 2);
    const std::int64_t last = historyStart_ + static_cast<std::int64_t>(history_.size()) - 1;
    // The last input sample an output may fall after: its window must be held.
    const std::int64_t lastWhole = std::min(last - ahead, inputEnd - 1);
    std::size_t made = 0;
    if (nextWhole_ <= lastWhole) {
        // Room for them all: no step is shorter than the shorter of now's
        // and the slew's end, and one more than that bound covers its rounding.
        const double shortest = static_cast<double>(std::min(step_, targetStep_)) / fractionScale;
        const auto reach = static_cast<double>(lastWhole + 1 - nextWhole_);
        const auto most = static_cast<std::size_t>(reach / shortest) + 2;
        if (sums.size() < from + most) {
            sums.resize(from + most);
        }
        float* to = sums.data() + from;
        switch (taps_ / quadLanes) {
        case quadsAt48000:
            made = static_cast<std::size_t>(produceWith<quadsAt48000>(to, lastWhole) - to);
            break;
        case quadsAt44100:
            made = static_cast<std::size_t>(produceWith<quadsAt44100>(to, lastWhole) - to);
            break;
        default:
            made = static_cast<std::size_t>(produceWith<0>(to, lastWhole) - to);
            break;
        }
    }
    // Keep what the next output's window reads.
    const std::int64_t keepFrom = nextWhole_ - ahead + 1;
    history_.erase(history_.begin(), history_.begin() + (keepFrom - historyStart_));
    historyStart_ = keepFrom;
    return made;
}

void SteerableResampler::produce(std::vector<float>& out, std::int64_t inputEnd) {
    const std::size_t from = out.size();
    out.resize(from + sumInto(out, from, inputEnd));
}

void SteerableResampler::produce(std::vector<std::int16_t>& out, std::int64_t inputEnd) {
    const auto made = static_cast<std::ptrdiff_t>(sumInto(sums_, 0, inputEnd));
    const std::size_t from = out.size();
    out.resize(from + static_cast<std::size_t>(made));
    std::transform(sums_.begin(), sums_.begin() + made,
                   out.begin() + static_cast<std::ptrdiff_t>(from), toPcm);
}

template <std::size_t RowQuads>
float* SteerableResampler::produceWith(float* to, std::int64_t lastWhole) {
    const auto ahead = static_cast<std::int64_t>(taps_ / 2);
    const std::size_t rowQuads = taps_ / quadLanes;
    const std::int64_t windowStart = historyStart_ + ahead - 1; // of the output after sample 0
    std::int64_t whole = nextWhole_;
    std::uint64_t fraction = nextFraction_;
    std::uint64_t step = step_;
    std::size_t slewLeft = slewLeft_;
    // The lanes of the output at whole + fraction, and on to the next.
    auto next = [&] {
        const Quad* lower = table_.data() + (fraction >> offsetShift) * rowQuads;
        const auto blend =
            static_cast<float>(static_cast<std::uint32_t>(fraction) >> blendShift) * blendScale;
        const float* window = history_.data() + (whole - windowStart);
        const Quad sums = blendedLanes<RowQuads>(lower, lower + rowQuads, window, blend, rowQuads);
        if (slewLeft > 0) {
            --slewLeft;
            step = slewLeft == 0 ? targetStep_ : step + slewIncrement_;
        }
        const std::uint64_t moved = fraction + step;
        whole += static_cast<std::int64_t>(moved >> fractionBits);
        fraction = moved & fractionMask;
        return sums;
    };
    // Four at a time, their lanes added together; one by one at the end.
    while (whole <= lastWhole) {
        const Quad a = next();
        if (whole > lastWhole) {
            *to++ = laneSum(a);
            break;
        }
        const Quad b = next();
        if (whole > lastWhole) {
            *to++ = laneSum(a);
            *to++ = laneSum(b);
            break;
        }
        const Quad c = next();
        if (whole > lastWhole) {
            *to++ = laneSum(a);
            *to++ = laneSum(b);
            *to++ = laneSum(c);
            break;
        }
        const Quad four = laneSums(a, b, c, next());
        std::memcpy(to, &four, sizeof four);
        to += quadLanes;
    }
    nextWhole_ = whole;
    nextFraction_ = fraction;
    step_ = step;
    slewLeft_ = slewLeft;
    return to;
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
