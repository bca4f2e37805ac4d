// The byte layouts of the show's stored data, named once. The show reads
// the compiled bytes through these offsets and accessors; the asset
// compiler (tools/assetc) writes the same layouts from the same constants,
// so reader and writer cannot drift apart.
#pragma once

#include "platform/types.h"

// Little-endian field readers: stored images are read field by field, never
// by laying a record over the bytes.
inline u16 readU16le(const u8* bytes, u32 offset) {
    return static_cast<u16>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline i16 readI16le(const u8* bytes, u32 offset) {
    return static_cast<i16>(readU16le(bytes, offset));
}

namespace paletteLayout {
// One start-index byte, then 256 red, green, blue triples of DAC values.
inline constexpr u16 startIndexOffset = 0;
inline constexpr u16 firstColourOffset = 1;
inline constexpr u16 entries = 256;
inline constexpr u16 colourBytes = entries * 3;
inline constexpr u16 totalBytes = 1 + colourBytes; // 769
} // namespace paletteLayout

namespace speedListLayout {
// Pairs of i16 (x speed, y speed); a pair of two zero words ends the list.
inline constexpr u16 pairBytes = 4;
inline constexpr u16 xOffset = 0;
inline constexpr u16 yOffset = 2;
inline constexpr u16 maxPairs = 64; // a limit of ours, to keep the list short
} // namespace speedListLayout

namespace exitMessageLayout {
// Printed through DOS up to the "$". Lines end in line feed, then carriage
// return; the first line is the release's title, then an empty line, then
// the three credit lines.
inline constexpr u16 totalBytes = 101; // 100 printed, then the "$"
inline constexpr u16 titleChars = 31;
inline constexpr u16 creditLines = 3;
inline constexpr char terminator = '$';
inline constexpr char lineEnd[2] = {'\x0A', '\x0D'};
} // namespace exitMessageLayout
