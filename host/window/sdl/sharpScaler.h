// Enlarges the 320 x 200 picture (ARGB) to any size, sharply: as if it
// were first enlarged by the largest whole factors that fit, with no
// filtering, and that then scaled linearly to the final size, so only the
// output pixels on a seam between two source pixels are blended and every
// source pixel keeps the same width to within one blended pixel. Done on
// the processor with precomputed taps; cheaper than a renderer's general
// filtered scaling when there is no graphics card. One pass down the
// output: each output row is made once in a small buffer that stays in the
// cache (each distinct source row widened once) and copied, or two of them
// blended on a seam, straight into the output, so each output byte is
// written once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ports.h"

class SharpScaler {
public:
    // The output size; recomputes the taps when it changes.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // `picture` is 320 x 200 ARGB; `out` has `pitch` pixels per row.
    void scale(const std::uint32_t* picture, std::uint32_t* out, int pitch);

    // Which source pixels an output pixel blends, and how much of the second
    // (0..255 of weightOne; 0 is the first alone).
    static constexpr int weightOne = 256;
    struct Tap {
        std::uint16_t first, second;
        std::uint8_t weight;
    };
    static std::vector<Tap> taps(int sourceSize, int outputSize);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Tap> columns_, rows_;
    int wholeFactor_ = 0; // the width over 320 when it divides evenly, else 0
    // Two source rows at the output width, and which they are.
    std::array<std::vector<std::uint32_t>, 2> wide_;
    std::array<int, 2> wideSource_{};
    // For each source row, the first of the run of equal rows it is in.
    std::array<std::uint16_t, vga::screenHeight> standsFor_{};

    const std::uint32_t* widened(const std::uint32_t* picture, int sourceRow);
};
