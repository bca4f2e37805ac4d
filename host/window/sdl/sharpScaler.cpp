#include "host/window/sdl/sharpScaler.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ports.h"

namespace {

constexpr int weightOne = SharpScaler::weightOne;
constexpr int weightBits = 8;

// Blends two ARGB colours, two channels at a time. Most seam pixels join
// two pixels of one colour, which need no arithmetic.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    if (a == b) {
        return a;
    }
    const std::uint32_t keep = weightOne - weight;
    const std::uint32_t redBlue =
        (((a & 0x00FF00FF) * keep + (b & 0x00FF00FF) * weight) >> weightBits) & 0x00FF00FF;
    const std::uint32_t alphaGreen =
        ((((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) >> weightBits) &
        0x00FF00FF;
    return redBlue | alphaGreen << 8;
}

// A seam row between two wide rows, channel by channel: the same sums as
// blend(), without a branch, eight channels at a time in 16-bit lanes
// where the processor has them.
void blendRows(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t* target,
               std::size_t pixels, std::uint32_t weight) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(first);
    const auto* b = reinterpret_cast<const std::uint8_t*>(second);
    auto* out = reinterpret_cast<std::uint8_t*>(target);
    const auto keep = static_cast<std::uint16_t>(weightOne - weight);
    const auto take = static_cast<std::uint16_t>(weight);
    const std::size_t bytes = pixels * sizeof(std::uint32_t);
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i keepLanes = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i takeLanes = _mm_set1_epi16(static_cast<short>(take));
    // Each sum is at most 255 x 256, which a 16-bit lane holds.
    auto half = [&](__m128i x, __m128i y) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(x, keepLanes), _mm_mullo_epi16(y, takeLanes)),
            weightBits);
    };
    for (; i + sizeof(__m128i) <= bytes; i += sizeof(__m128i)) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i low = half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i high = half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * take) >> weightBits);
    }
}

// A row widened through the column taps.
void blendColumns(const SharpScaler::Tap* __restrict columns,
                  const std::uint32_t* __restrict source, std::uint32_t* __restrict wide,
                  std::size_t pixels) {
    for (std::size_t x = 0; x < pixels; ++x) {
        const SharpScaler::Tap tap = columns[x];
        wide[x] = tap.weight == 0 ? source[tap.first]
                                  : blend(source[tap.first], source[tap.second], tap.weight);
    }
}

// A row widened by a whole factor, each pixel repeated; the factor known
// at compile time lets the repeats become a few wide stores.
template <std::size_t factor> void repeatPixels(const std::uint32_t* source, std::uint32_t* wide) {
    for (std::size_t x = 0; x < vga::screenWidth; ++x) {
        for (std::size_t k = 0; k < factor; ++k) {
            wide[x * factor + k] = source[x];
        }
    }
}

void repeatPixels(const std::uint32_t* source, std::uint32_t* wide, std::size_t factor) {
    switch (factor) {
    case 1:
        std::memcpy(wide, source, vga::screenWidth * sizeof(std::uint32_t));
        return;
    case 2:
        repeatPixels<2>(source, wide);
        return;
    case 3:
        repeatPixels<3>(source, wide);
        return;
    case 4:
        repeatPixels<4>(source, wide);
        return;
    case 5:
        repeatPixels<5>(source, wide);
        return;
    case 6:
        repeatPixels<6>(source, wide);
        return;
    default:
        for (std::size_t x = 0; x < vga::screenWidth; ++x) {
            std::fill_n(wide + x * factor, factor, source[x]);
        }
    }
}

} // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int sourceSize, int outputSize) {
    const int factor = std::max(1, outputSize / sourceSize);
    const long long enlarged = static_cast<long long>(sourceSize) * factor;
    std::vector<Tap> result(static_cast<std::size_t>(outputSize));
    for (int i = 0; i < outputSize; ++i) {
        // The output pixel's centre in the enlarged picture, in 1/256 pixels,
        // less half a pixel: the linear filter's first tap and its weight.
        const long long at =
            std::max(0LL, ((2LL * i + 1) * enlarged - outputSize) * weightOne / (2LL * outputSize));
        const long long left = std::min(at >> weightBits, enlarged - 1);
        const long long right = std::min(left + 1, enlarged - 1);
        const auto first = static_cast<std::uint16_t>(left / factor);
        const auto second = static_cast<std::uint16_t>(right / factor);
        const auto weight = static_cast<std::uint8_t>(first == second ? 0 : at & (weightOne - 1));
        result[static_cast<std::size_t>(i)] = {first, second, weight};
    }
    return result;
}

void SharpScaler::resize(int width, int height) {
    if (width == width_ && height == height_) {
        return;
    }
    width_ = width;
    height_ = height;
    columns_ = taps(vga::screenWidth, width);
    wholeFactor_ = width % vga::screenWidth == 0 ? width / vga::screenWidth : 0;
    rows_ = taps(vga::screenHeight, height);
    for (std::vector<std::uint32_t>& row : wide_) {
        row.assign(static_cast<std::size_t>(width), 0);
    }
}

// Source row `sourceRow` at the output width, kept while the next rows
// need it: rows are asked for in order, each at most two at a time.
const std::uint32_t* SharpScaler::widened(const std::uint32_t* picture, int sourceRow) {
    for (std::size_t slot = 0; slot < wide_.size(); ++slot) {
        if (wideSource_[slot] == sourceRow) {
            return wide_[slot].data();
        }
    }
    // The slot of the lower row is the one no longer needed.
    const std::size_t slot = wideSource_[0] < wideSource_[1] ? 0 : 1;
    wideSource_[slot] = sourceRow;
    std::uint32_t* wide = wide_[slot].data();
    const std::uint32_t* source = picture + static_cast<std::size_t>(sourceRow) * vga::screenWidth;
    if (wholeFactor_ > 0) {
        // A whole factor blends nothing across.
        repeatPixels(source, wide, static_cast<std::size_t>(wholeFactor_));
    } else {
        blendColumns(columns_.data(), source, wide, static_cast<std::size_t>(width_));
    }
    return wide;
}

void SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, int pitch) {
    const auto w = static_cast<std::size_t>(width_);
    constexpr std::size_t sourceRowBytes = vga::screenWidth * sizeof(std::uint32_t);
    // Pictures repeat rows (a board's tiles, bars): a row like the one
    // above stands for it, so it is widened once and a seam between two
    // such rows blends nothing.
    for (std::size_t y = 0; y < vga::screenHeight; ++y) {
        const bool same =
            y > 0 && std::memcmp(picture + y * vga::screenWidth,
                                 picture + (y - 1) * vga::screenWidth, sourceRowBytes) == 0;
        standsFor_[y] = same ? standsFor_[y - 1] : static_cast<std::uint16_t>(y);
    }
    wideSource_ = {-1, -1};
    for (std::size_t y = 0; y < static_cast<std::size_t>(height_); ++y) {
        const Tap& tap = rows_[y];
        std::uint32_t* target = out + y * static_cast<std::size_t>(pitch);
        const int first = standsFor_[tap.first];
        const int second = standsFor_[tap.second];
        const std::uint32_t* firstRow = widened(picture, first);
        if (tap.weight == 0 || first == second) {
            std::memcpy(target, firstRow, w * sizeof(std::uint32_t));
        } else {
            blendRows(firstRow, widened(picture, second), target, w, tap.weight);
        }
    }
}
