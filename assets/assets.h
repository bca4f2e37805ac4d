// The show's stored data, compiled at build time from the text sources in
// this folder by tools/assetc. These are exactly the bytes the show reads.
#pragma once

#include "assets/amdLayout.h"
#include "assets/layout.h"
#include "platform/types.h"

namespace assets {

// Each image comes with its size in bytes, NAMEBytes.
extern const u8 palette[paletteLayout::totalBytes];
extern const u32 paletteBytes;

extern const u8 speedList[]; // pairs up to and including the terminator
extern const u32 speedListBytes;

extern const char exitMessage[exitMessageLayout::totalBytes];
extern const u32 exitMessageBytes;

// The logo column: the LogoList, descriptors and RowLayout records in one
// image, and the PixelBlob store their blob references point into.
extern const u8 logo[];
extern const u32 logoBytes;
extern const u8 logoPixels[];
extern const u32 logoPixelsBytes;

extern const u8 stripFont[stripFontLayout::totalBytes];
extern const u32 stripFontBytes;

extern const u8 glyphMap[glyphMapLayout::entries];
extern const u32 glyphMapBytes;

extern const u8 scrollText[scrollTextLayout::characters + 1]; // with its 0
extern const u32 scrollTextBytes;

// The FastBob of every zoom glyph, and each one's u16 offset in that store.
extern const u8 zoomFont[];
extern const u32 zoomFontBytes;
extern const u8 zoomGlyphs[zoomFontLayout::sprites * zoomFontLayout::glyphEntryBytes];
extern const u32 zoomGlyphsBytes;

extern const u8 pages[pageLayout::pages * pageLayout::pageBytes + 1]; // with its 0
extern const u32 pagesBytes;
extern const u8 song[]; // a packed AMD module
extern const u32 songBytes;

} // namespace assets
