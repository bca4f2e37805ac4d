#include "effects/stripScroller.h"

#include <cstring>

#include "assets/assets.h"
#include "assets/layout.h"
#include "platform/ports.h"

namespace {

constexpr u16 stripWidth = stripFontLayout::glyphSide;
constexpr u16 stripRows = vga::screenHeight;
constexpr u16 stripBytes = stripWidth * stripRows;
constexpr u16 leftEdge = 2;
constexpr u16 rightEdge = 309; // one read of a strip pixel serves both edges
constexpr u8 transparent = 0;
constexpr u8 rowsPerCharacter = stripFontLayout::glyphSide;
constexpr u8 rowsLeftStart = 1; // the first frame fetches the first character

struct StripScroller {
    u16 textCursor;     // offset of the next character in the ScrollText
    u16 glyphRowCursor; // offset of the next glyph row in the StripFont
    u8 rowsLeft;
};

constexpr StripScroller stripScrollerStart{0, 0, rowsLeftStart};

StripScroller scroller = stripScrollerStart;
// Row r is shown at screen row r; row 199 is the newest.
alignas(4) u8 stripBuffer[stripBytes];

void fetchCharacter() {
    u8 character = assets::scrollText[scroller.textCursor];
    if (character == scrollTextLayout::terminator) {
        scroller.textCursor = 0;
        character = assets::scrollText[0];
    }
    ++scroller.textCursor;
    scroller.glyphRowCursor = static_cast<u16>(glyphFor(character) * stripFontLayout::glyphBytes);
}

// Moves the strip up one row and feeds the next glyph row at the bottom.
void feedRow() {
    std::memmove(stripBuffer, stripBuffer + stripWidth, stripBytes - stripWidth);

    if (--scroller.rowsLeft == 0) {
        scroller.rowsLeft = rowsPerCharacter;
        fetchCharacter();
    }

    std::memcpy(stripBuffer + stripBytes - stripWidth, assets::stripFont + scroller.glyphRowCursor,
                stripWidth);
    scroller.glyphRowCursor = static_cast<u16>(scroller.glyphRowCursor + stripWidth);
}

} // namespace

u8 glyphFor(u8 character) {
    return assets::glyphMap[static_cast<u8>(character - glyphMapLayout::firstCode)];
}

void resetStripScroller() {
    scroller = stripScrollerStart;
    std::memset(stripBuffer, 0, sizeof stripBuffer);
}

void drawStripScroller(u8* frameBuffer) {
    for (u16 r = 0; r < stripRows; ++r) {
        u8* left = frameBuffer + r * vga::screenWidth + leftEdge;
        const u8* strip = stripBuffer + r * stripWidth;
        for (u16 c = 0; c < stripWidth; ++c) {
            const u8 p = strip[c];
            if (p != transparent) {
                left[c] = p;
                left[c + rightEdge - leftEdge] = p;
            }
        }
    }

    for (u8 step = 0; step < stripRowsPerFrame; ++step) {
        feedRow();
    }
}
