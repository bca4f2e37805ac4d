// stripfont.txt: the 50 glyphs of the scroller's 8 x 8 font in glyph-number
// order, each a "glyph N" line and 8 rows of 8 pixels. Pixels by letter:
// "." transparent (0), "h" the highlight corner (17), "t" the tile (18),
// "s" shading (19), "l" light (20), "X" the character (23).
//
// Every glyph spaces itself from the next with a transparent top row and
// left column and fills the other 7 x 7 pixels, with the highlight at the
// tile's top-left corner; the blank glyphs are all transparent.
#include <algorithm>
#include <string>

#include "assets/layout.h"
#include "tools/assetc/compilers.h"
#include "tools/assetc/pixelGrid.h"

namespace assetc {

namespace {

constexpr std::uint8_t transparent = 0;
constexpr std::uint8_t cornerColour = 17;

int stripColour(char c) {
    switch (c) {
    case '.':
        return 0;
    case 'h':
        return 17;
    case 't':
        return 18;
    case 's':
        return 19;
    case 'l':
        return 20;
    case 'X':
        return 23;
    default:
        return -1;
    }
}

bool isBlankGlyph(long glyph) {
    return glyph == glyphMapLayout::unmappedGlyph || glyph == glyphMapLayout::atSignGlyph ||
           glyph == glyphMapLayout::spaceGlyph;
}

// One row of glyph `glyph`: its width, its pixels' letters and the form
// every glyph keeps; the row's first fault fails.
void checkGlyphRow(const SourceFile& source, const SourceLine& row, std::size_t y, long glyph,
                   Bytes& font) {
    constexpr std::size_t side = stripFontLayout::glyphSide;
    checkRowWidth(source, row, side, "a glyph");
    for (std::size_t x = 0; x < side; ++x) {
        const int colour = stripColour(row.text[x]);
        if (colour < 0) {
            source.fail(row.number,
                        std::string("pixel \"") + row.text[x] + "\" is none of . h t s l X");
        }
        const bool spacing = x == 0 || y == 0;
        const bool wanted =
            spacing || isBlankGlyph(glyph)
                ? colour == transparent
                : colour != transparent && (x != 1 || y != 1 || colour == cornerColour);
        if (!wanted) {
            source.fail(row.number,
                        "column " + std::to_string(x) + ": " +
                            (spacing               ? "the top row and left column are transparent"
                             : isBlankGlyph(glyph) ? "glyphs 44, 45 and 49 are blank"
                                                   : "the 7 x 7 tile is solid, with \"h\" at its "
                                                     "top-left corner"));
        }
        font.push_back(static_cast<std::uint8_t>(colour));
    }
}

} // namespace

// Every glyph is read as the next in turn, whatever its header says, so a
// wrong number or row count is one fault and the glyphs after it are
// still checked for their own.
Bytes compileStripFont(const SourceFile& source) {
    constexpr std::size_t side = stripFontLayout::glyphSide;
    Bytes font;
    FaultList faults;
    long expected = 0;
    for (const PixelGrid& grid : readPixelGrids(source, "glyph", faults)) {
        faults.check([&] {
            if (grid.headerWords.empty() ||
                parseInteger(source, {grid.headerLine, "", {}}, grid.headerWords[0], 0,
                             glyphMapLayout::glyphs - 1, "glyph number") != expected) {
                source.fail(grid.headerLine, "glyph " + std::to_string(expected) + " comes next");
            }
        });
        faults.check([&] {
            if (grid.rows.size() != side) {
                source.fail(grid.headerLine, "glyph " + std::to_string(expected) + " has " +
                                                 std::to_string(grid.rows.size()) + " rows, not 8");
            }
        });
        for (std::size_t y = 0; y < std::min(grid.rows.size(), side); ++y) {
            faults.check([&] { checkGlyphRow(source, grid.rows[y], y, expected, font); });
        }
        ++expected;
    }
    if (expected != glyphMapLayout::glyphs) {
        faults.check([&] {
            source.fail(0, "the font has " + std::to_string(expected) + " glyphs, not 50");
        });
    }
    faults.throwAny();
    return font;
}

} // namespace assetc
