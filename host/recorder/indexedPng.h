// Writes the VGA's picture as an 8-bit indexed PNG: the pixel values are the
// video-memory bytes and the palette is the DAC's, each 6-bit value scaled
// to 0..255 as v x 255 / 63 rounded to the nearest integer. Its pHYs chunk
// gives the pixels' 5:6 aspect (width to height) on a 4:3 screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/pc/vga.h"

// False, with the reason in `error`, when the file cannot be written.
bool writeIndexedPng(const std::filesystem::path& path, const Vga::VideoMemory& pixels,
                     const Vga::Dac& dac, std::string& error);
