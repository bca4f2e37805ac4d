// The strip scroller: the ScrollText climbs up both screen edges one pixel
// row per frame in the 8 x 8 StripFont. The text is held as an already
// scrolled StripBuffer, 8 pixels by 200 rows; each frame draws it at both
// edges, moves it up one row and feeds one new glyph row at the bottom.
//
// The GlyphMap lookup lives here and is shared with the zoom pages, whose
// font numbers its glyphs alike.
#pragma once

#include "platform/types.h"

// The scroller's speed: the glyph rows the text climbs each frame.
inline constexpr u8 stripRowsPerFrame = 1;

// The glyph number of a character byte: GlyphMap[(ch - 32) & 0xFF].
u8 glyphFor(u8 character);

void resetStripScroller();

// Draws the strip at columns 2..9 and 309..316, then advances it
// stripRowsPerFrame rows.
void drawStripScroller(u8* frameBuffer);
