// The parts of the VGM 1.51 format our files use, written once for the
// writer and the readers that check its files. Constants only.
//
//   0x00  4  "Vgm "
//   0x04  4  end of file, counted from this field
//   0x08  4  version, BCD: 0x151
//   0x14  4  GD3 tag, counted from this field
//   0x18  4  samples in the whole file (44100 a second)
//   0x1C  4  loop point, counted from this field; 0 for none
//   0x20  4  samples in the loop
//   0x34  4  start of the commands, counted from this field
//   0x50  4  YM3812 clock in Hz
//
// The commands: 5A rr vv writes vv to YM3812 register rr; 61 nn nn waits
// a 16-bit count of samples; 62 and 63 wait a 60th and a 50th of a second;
// 7n waits n + 1 samples; 66 ends the data. The GD3 tag after it holds
// "Gd3 ", its version 0x100, its length and eleven UTF-16 strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vgm {

inline constexpr std::string_view signature = "Vgm ";
inline constexpr std::uint32_t ident = 0x206D6756; // the signature read as a little-endian u32
inline constexpr std::uint32_t version = 0x151;    // the first with the YM3812 clock field
inline constexpr std::uint32_t samplesPerSecond = 44100;

inline constexpr std::size_t identField = 0x00;
inline constexpr std::size_t endOffsetField = 0x04;
inline constexpr std::size_t versionField = 0x08;
inline constexpr std::size_t gd3OffsetField = 0x14;
inline constexpr std::size_t totalSamplesField = 0x18;
inline constexpr std::size_t loopOffsetField = 0x1C;
inline constexpr std::size_t loopSamplesField = 0x20;
inline constexpr std::size_t dataOffsetField = 0x34;
inline constexpr std::size_t ym3812ClockField = 0x50;
inline constexpr std::size_t headerBytes = 0x80; // what our files' header takes
inline constexpr std::uint32_t ym3812Clock = 3579545;

inline constexpr std::uint8_t writeYm3812 = 0x5A;
inline constexpr std::uint8_t waitSamples = 0x61; // then a u16 count
inline constexpr std::uint8_t waitSixtieth = 0x62;
inline constexpr std::uint8_t waitFiftieth = 0x63;
inline constexpr std::uint8_t endOfData = 0x66;
inline constexpr std::uint8_t waitShortFirst = 0x70; // 0x7n waits n + 1 samples
inline constexpr std::uint8_t waitShortLast = 0x7F;
inline constexpr std::uint64_t sixtiethSamples = samplesPerSecond / 60;
inline constexpr std::uint64_t fiftiethSamples = samplesPerSecond / 50;

inline constexpr std::string_view gd3Signature = "Gd3 ";
inline constexpr std::uint32_t gd3Ident = 0x20336447; // "Gd3 " read as a little-endian u32
inline constexpr std::uint32_t gd3Version = 0x100;
inline constexpr std::size_t gd3HeaderBytes = 12; // signature, version, length
inline constexpr std::size_t gd3Strings = 11;

} // namespace vgm
