#include "host/window/sharpScaler.h"

#include <algorithm>
#include <cstring>

#include "platform/ports.h"

namespace {

constexpr int weightOne = 256;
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
        ((((a >> 8) & 0x00FF00FF) * keep + ((b >> 8) & 0x00FF00FF) * weight) >> weightBits) & 0x00FF00FF;
    return redBlue | alphaGreen << 8;
}

// A seam row between two wide rows, channel by channel: the same sums as
// blend(), written over bytes without a branch so the compiler can do
// many channels at once with 16-bit lanes.
void blendRows(const std::uint32_t* first, const std::uint32_t* second, std::uint32_t* target,
               std::size_t pixels, std::uint32_t weight) {
    const auto* a = reinterpret_cast<const std::uint8_t*>(first);
    const auto* b = reinterpret_cast<const std::uint8_t*>(second);
    auto* out = reinterpret_cast<std::uint8_t*>(target);
    const auto keep = static_cast<std::uint16_t>(weightOne - weight);
    const auto take = static_cast<std::uint16_t>(weight);
    for (std::size_t i = 0; i < pixels * sizeof(std::uint32_t); ++i) {
        out[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * take) >> weightBits);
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
        const long long at = std::max(
            0LL, ((2LL * i + 1) * enlarged - outputSize) * weightOne / (2LL * outputSize));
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
    wideRows_.assign(static_cast<std::size_t>(width) * vga::screenHeight, 0);
}

void SharpScaler::scale(const std::uint32_t* picture, std::uint32_t* out, int pitch) {
    const auto w = static_cast<std::size_t>(width_);
    const std::size_t rowBytes = w * sizeof(std::uint32_t);
    constexpr std::size_t sourceRowBytes = vga::screenWidth * sizeof(std::uint32_t);
    // Pictures repeat rows (a board's tiles, bars): a row like the one above
    // is copied, not scaled, and a seam between two such rows blends nothing.
    for (std::size_t y = 0; y < vga::screenHeight; ++y) {
        const std::uint32_t* source = picture + y * vga::screenWidth;
        std::uint32_t* wide = wideRows_.data() + y * w;
        sameAsAbove_[y] = y > 0 && std::memcmp(source, source - vga::screenWidth, sourceRowBytes) == 0;
        if (sameAsAbove_[y]) {
            std::memcpy(wide, wide - w, rowBytes);
            continue;
        }
        if (wholeFactor_ > 0) {
            // A whole factor blends nothing across: each pixel repeated.
            const auto factor = static_cast<std::size_t>(wholeFactor_);
            for (std::size_t x = 0; x < vga::screenWidth; ++x) {
                std::fill_n(wide + x * factor, factor, source[x]);
            }
            continue;
        }
        for (std::size_t x = 0; x < w; ++x) {
            const Tap& tap = columns_[x];
            wide[x] = tap.weight == 0 ? source[tap.first]
                                      : blend(source[tap.first], source[tap.second], tap.weight);
        }
    }
    for (std::size_t y = 0; y < static_cast<std::size_t>(height_); ++y) {
        const Tap& tap = rows_[y];
        std::uint32_t* target = out + y * static_cast<std::size_t>(pitch);
        const std::uint32_t* first = wideRows_.data() + tap.first * w;
        if (tap.weight == 0 || sameAsAbove_[tap.second]) {
            std::memcpy(target, first, rowBytes);
            continue;
        }
        blendRows(first, wideRows_.data() + tap.second * w, target, w, tap.weight);
    }
}
