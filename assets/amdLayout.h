// The packed AMD module: the song image the player reads in place. Offsets
// count from the image's first byte; 16-bit fields are little-endian. The
// asset compiler writes this layout and the module tool checks it from the
// same constants.
#pragma once

#include "platform/types.h"

namespace amdLayout {

inline constexpr u16 titleOffset = 0x000;
inline constexpr u16 authorOffset = 0x018;
inline constexpr u16 textBytes = 24; // title and author each

// 26 instrument records of 34 bytes: a 23-byte name, then 11 register bytes.
inline constexpr u16 instrumentsOffset = 0x030;
inline constexpr u8 instrumentCount = 26;
inline constexpr u16 instrumentRecordBytes = 34;
inline constexpr u16 instrumentNameBytes = 23;
inline constexpr u16 instrumentDataBytes = 11;

// Where instrument k's (1..26) register bytes begin.
constexpr u16 instrumentDataOffset(u8 instrument) {
    return static_cast<u16>(instrumentsOffset + instrumentNameBytes +
                            instrumentRecordBytes * (instrument - 1));
}

// The register bytes of an instrument, in stored order.
namespace instrumentByte {
inline constexpr u8 modulatorCharacter = 0; // 0x20 group: tremolo, vibrato, sustain, KSR, multiple
inline constexpr u8 modulatorLevel = 1;     // 0x40 group: key-scale level, total level
inline constexpr u8 modulatorAttackDecay = 2;
inline constexpr u8 modulatorSustainRelease = 3;
inline constexpr u8 modulatorWaveform = 4;
inline constexpr u8 carrierCharacter = 5;
inline constexpr u8 carrierLevel = 6;
inline constexpr u8 carrierAttackDecay = 7;
inline constexpr u8 carrierSustainRelease = 8;
inline constexpr u8 carrierWaveform = 9;
inline constexpr u8 feedbackConnection = 10; // 0xC0 group: feedback, connection (bit 0)
} // namespace instrumentByte

inline constexpr u16 songLengthOffset = 0x3A4;
inline constexpr u16 lastPatternOffset = 0x3A5;
inline constexpr u16 ordersOffset = 0x3A6;
inline constexpr u8 orderCount = 128;
inline constexpr u16 signatureOffset = 0x426;
inline constexpr u8 signature[9] = {0x3C, 0x6F, 0xEF, 0x51, 0x55, 0xEE, 0x52, 0x6F, 0x52};
inline constexpr u16 versionOffset = 0x42F;
inline constexpr u8 version = 0x11;

// Per pattern: nine u16 track numbers, channel 0 first.
inline constexpr u16 patternTableOffset = 0x430;
inline constexpr u8 channels = 9;
inline constexpr u16 patternBytes = 2 * channels;
inline constexpr u8 maxLastPattern = 254;

// Where the u16 track count sits for a pattern table of patternCount patterns.
constexpr u32 trackCountOffset(u32 patternCount) {
    return patternTableOffset + patternBytes * patternCount;
}

// Track record: u16 track number, then packed rows until 64 are covered.
inline constexpr u16 trackNumberBytes = 2;
inline constexpr u16 trackNumbers = 576; // 0..575
inline constexpr u8 rowsPerTrack = 64;

// A packed item: a run byte (bit 7 set, bits 6-0 the empty rows) or a
// 3-byte event: param, then a u16 word of command, instrument, octave, note.
inline constexpr u8 runBit = 0x80;
inline constexpr u8 runCountMask = 0x7F;
inline constexpr u16 eventBytes = 3;
inline constexpr u8 paramMask = 0x7F;
inline constexpr u8 commandShift = 0;
inline constexpr u16 commandMask = 0x0F;
inline constexpr u8 instrumentShift = 4;
inline constexpr u16 instrumentMask = 0x1F;
inline constexpr u8 octaveShift = 9;
inline constexpr u16 octaveMask = 0x07;
inline constexpr u8 noteShift = 12;
inline constexpr u16 noteMask = 0x0F;
inline constexpr u8 notesPerOctave = 12;

inline constexpr bool isRunByte(u8 b) { return (b & runBit) != 0; }

struct TrackWalk {
    u32 end;       // the position after the last item walked
    bool complete; // the items covered 64 rows; false when visit stopped the walk
};

// The one walk of a track's packed items, from `position` (just past the
// track's number) until they cover 64 rows: a run byte covers its count of
// rows, an event one. visit(position, rowsCovered) sees each item before it
// is read and returns false to stop the walk there.
template <typename Visit>
constexpr TrackWalk walkTrack(const u8* module, u32 position, Visit visit) {
    u16 covered = 0;
    while (covered < rowsPerTrack) {
        if (!visit(position, covered)) {
            return {position, false};
        }
        const u8 b = module[position];
        if (isRunByte(b)) {
            covered = static_cast<u16>(covered + (b & runCountMask));
            ++position;
        } else {
            ++covered;
            position += eventBytes;
        }
    }
    return {position, true};
}

// Positions are 16-bit offsets, so the whole module fits in 64 KiB.
inline constexpr u32 maxModuleBytes = 65536;

} // namespace amdLayout
