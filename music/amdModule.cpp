/*
 * Reads events, pattern entries and track records straight from the module's bytes, without
 * unpacking it. The index built here maps a track number, as the pattern table gives it, to the
 * position of that track's first event.
 */
#include "music/amdModule.h"

TrackEvent decodeTrackEvent(const u8* module, u16 position) {
    using namespace amdLayout;
    const u16 w = readU16le(module, position + 1u);
    return {
        static_cast<u8>(module[position] & paramMask),
        static_cast<u8>((w >> commandShift) & commandMask),
        static_cast<u8>((w >> instrumentShift) & instrumentMask),
        static_cast<u8>((w >> octaveShift) & octaveMask),
        static_cast<u8>((w >> noteShift) & noteMask),
    };
}

u16 patternTrack(const u8* module, u8 pattern, u8 channel) {
    using namespace amdLayout;
    return readU16le(module, patternTableOffset + patternBytes * u32{pattern} + 2u * channel);
}

void buildTrackIndex(const u8* module, PlayerState& state) {
    using namespace amdLayout;
    // A stored 255 wraps to 0.
    const u8 patternCount = static_cast<u8>(module[lastPatternOffset] + 1); // 8 bits, as stored
    u32 p = trackCountOffset(patternCount);
    const u16 trackCount = readU16le(module, p);
    p += 2;
    for (u16 t = 0; t < trackCount; ++t) {
        const u16 number = readU16le(module, p);
        p += trackNumberBytes;
        state.trackTable[number] = static_cast<u16>(p);
        // Records carry no length here, so the track has to be walked to its end to find where the
        // next one starts.
        p = walkTrack(module, p, [](u32, u16) { return true; }).end;
    }
}
