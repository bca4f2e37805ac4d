// Our own deflate (raw, and in a zlib stream for a PNG's picture data):
// LZ77 over a 32 kB window with hash chains and one step of lazy matching,
// each block written stored, with the fixed codes or with its own
// length-limited Huffman codes, whichever is shortest. Written here rather
// than taken from zlib so that the release kit is the same bytes on every
// machine and with every zlib version, and so that the editor page's
// WebAssembly (which has no zlib) makes the kit intro-make makes.
#pragma once

#include <cstdint>
#include <span>

#include "tools/assetc/showDataFile.h"

namespace maker {

// A zip entry's data: deflate blocks with no header or check.
assetc::Bytes deflateRaw(std::span<const std::uint8_t> bytes);

// A zlib stream: its two-byte header, the deflate blocks and the bytes'
// Adler-32, as a PNG's picture data is held.
assetc::Bytes zlibStream(std::span<const std::uint8_t> bytes);

} // namespace maker
