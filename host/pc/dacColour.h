// The DAC's 6-bit entries as the 8-bit colours every presenter shows: the
// window, the terminal, the PNG and video files and the web page all turn a
// palette entry into a colour here, so they agree to the bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pc/vga.h"
#include "platform/ports.h"

// A DAC value as an 8-bit colour component: the stored byte AND 0x3F, then
// v x 255 / 63 rounded to the nearest.
constexpr std::uint8_t dacTo8Bit(std::uint8_t dacValue) {
    return static_cast<std::uint8_t>(((dacValue & vga::dacValueMask) * 255 + 31) / 63);
}

struct Rgb8 {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb8&) const = default;
};

constexpr Rgb8 dacColour(const Vga::Dac& dac, std::size_t entry) {
    return {dacTo8Bit(dac[entry * 3]), dacTo8Bit(dac[entry * 3 + 1]),
            dacTo8Bit(dac[entry * 3 + 2])};
}

// An entry as one opaque 0xAARRGGBB word, the window's and the video's
// pixel format.
constexpr std::uint32_t dacArgb(const Vga::Dac& dac, std::size_t entry) {
    constexpr std::uint32_t opaque = 0xFF000000;
    const Rgb8 c = dacColour(dac, entry);
    return opaque | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}
