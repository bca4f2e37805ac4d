// Writes the VGA's picture as an 8-bit indexed PNG: the pixel values are the
// video-memory bytes and the palette is the DAC's, each 6-bit value scaled
// to 0..255 as v x 255 / 63 rounded to the nearest integer. A pHYs chunk
// gives the pixels mode 0x13's 5:6 shape on a 4:3 screen, so a viewer that
// reads it shows the picture at 4:3; a text chunk names the frame and the
// program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/cli/outputFiles.h"
#include "host/pc/vga.h"

// False, with the reason in `error`, when the file cannot be written.
// `program` is the one the comment names as the writer.
bool writeIndexedPng(const std::filesystem::path& path, const Vga::VideoMemory& pixels,
                     const Vga::Dac& dac, std::uint32_t frame, std::string_view program,
                     std::string& error);
// The same into `file`, opened: closed when the picture is complete, for a
// run that names it only when it keeps the run.
bool writeIndexedPng(OutputFile& file, const Vga::VideoMemory& pixels, const Vga::Dac& dac,
                     std::uint32_t frame, std::string_view program, std::string& error);

// Each pixel `across` wide and `down` tall (nearest neighbour), as the
// picture is seen: 5 by 6 gives 1600 x 1200 at 4:3 with square pixels, so
// without the pHYs chunk.
struct PngScale {
    std::uint32_t across = 1;
    std::uint32_t down = 1;
};
bool writeScaledIndexedPng(const std::filesystem::path& path, const Vga::VideoMemory& pixels,
                           const Vga::Dac& dac, std::uint32_t frame, std::string_view program,
                           PngScale scale, std::string& error);
