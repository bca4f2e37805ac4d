// zoomfont.txt: the 49 zoom glyphs in glyph-number order, each a "glyph N"
// line and its rows: "." transparent, "o" the outline (248), "x" the fill
// (249). Every glyph has the size of its kind (tailed letters 11 x 11, the
// full stop 8 x 8, ...), and the box is the picture: its width is the rows'
// width and its height their number, empty rows included.
//
// The compiler stores each as a FastBob, its opaque runs per row.
#include <string>

#include "assets/layout.h"
#include "tools/assetc/compilers.h"
#include "tools/assetc/pixelGrid.h"

namespace assetc {

namespace {

using namespace fastBobLayout;

struct GlyphSize {
    int width;
    int height;
};

// By glyph number: A-Z, 0-9, . , ! ? ( ) colon, -, star, at, " ' /.
constexpr GlyphSize glyphSizes[zoomFontLayout::sprites] = {
    {11, 11}, {11, 11}, {11, 11}, {11, 8},  {11, 8},  {11, 11}, {11, 11}, // A-G
    {11, 11}, {11, 8},  {11, 8},  {11, 11}, {11, 8},  {11, 11}, {11, 11}, // H-N
    {11, 8},  {11, 11}, {12, 11}, {11, 11}, {11, 11}, {11, 11}, {11, 8},  // O-U
    {11, 8},  {11, 11}, {11, 11}, {11, 8},  {11, 11},                     // V-Z
    {11, 8},  {9, 9},   {11, 8},  {11, 8},  {11, 8},  {11, 8},  {11, 8},  // 0-6
    {11, 8},  {11, 8},  {11, 8},                                          // 7-9
    {8, 8},   {8, 8},   {5, 8},   {11, 8},  {6, 8},   {6, 8},   {5, 8},   // . , ! ? ( ) :
    {10, 6},  {9, 7},   {9, 8},   {10, 4},  {6, 4},   {10, 8},            // - star @ " ' /
};

constexpr bool fitsLargestBox(const GlyphSize (&sizes)[zoomFontLayout::sprites]) {
    for (const GlyphSize& size : sizes) {
        if (size.width > zoomFontLayout::maxGlyphWidth ||
            size.height > zoomFontLayout::maxGlyphHeight) {
            return false;
        }
    }
    return true;
}
static_assert(fitsLargestBox(glyphSizes), "the show-data file's bound holds the largest glyph box");

int zoomColour(char c) {
    switch (c) {
    case 'o':
        return zoomFontLayout::outlineColour;
    case 'x':
        return zoomFontLayout::fillColour;
    default:
        return -1;
    }
}

// The row's width and pixel letters; its first fault fails.
void checkZoomRow(const SourceFile& source, const SourceLine& row, const GlyphSize& size) {
    checkRowWidth(source, row, static_cast<std::size_t>(size.width), "this glyph's");
    for (const char c : row.text) {
        if (c != '.' && zoomColour(c) < 0) {
            source.fail(row.number, std::string("pixel \"") + c + "\" is none of . o x");
        }
    }
}

// A glyph whose rows checked sound.
Bytes fastBob(const PixelGrid& grid) {
    Bytes bob(header, header + headerBytes);
    appendU16le(bob, static_cast<long>(grid.rows.front().text.size()));
    appendU16le(bob, static_cast<long>(grid.rows.size()));
    for (const SourceLine& row : grid.rows) {
        Bytes spans;
        int spanCount = 0;
        std::size_t x = 0;
        std::size_t runEnd = 0; // where the previous run ended
        while (x < row.text.size()) {
            if (row.text[x] == '.') {
                ++x;
                continue;
            }
            const std::size_t start = x;
            Bytes pixels;
            for (; x < row.text.size() && row.text[x] != '.'; ++x) {
                pixels.push_back(static_cast<std::uint8_t>(zoomColour(row.text[x])));
            }
            appendU16le(spans, static_cast<long>(start - runEnd));
            appendU16le(spans, static_cast<long>(pixels.size()));
            spans.insert(spans.end(), pixels.begin(), pixels.end());
            runEnd = x;
            ++spanCount;
        }
        bob.push_back(static_cast<std::uint8_t>(spanCount));
        if (spanCount != 0) {
            appendU16le(bob, static_cast<long>(spans.size()));
            bob.insert(bob.end(), spans.begin(), spans.end());
        }
    }
    return bob;
}

// Every glyph is read as the next in turn, whatever its header says, so a
// wrong number or size is one fault and the glyphs after it are still
// checked for their own; glyphs past the last have no size to check.
std::vector<Bytes> readZoomFont(const SourceFile& source) {
    std::vector<Bytes> bobs;
    FaultList faults;
    for (const PixelGrid& grid : readPixelGrids(source, "glyph", faults)) {
        const long glyph = static_cast<long>(bobs.size());
        if (glyph >= zoomFontLayout::sprites) {
            faults.check([&] {
                source.fail(grid.headerLine,
                            "the zoom font holds glyphs 0 to 48 only (the space has no sprite)");
            });
            break;
        }
        bool sound = faults.check([&] {
            if (grid.headerWords.empty() || grid.headerWords[0] != std::to_string(glyph)) {
                source.fail(grid.headerLine, "glyph " + std::to_string(glyph) + " comes next");
            }
        });
        const GlyphSize size = glyphSizes[glyph];
        sound = faults.check([&] {
            if (static_cast<int>(grid.rows.size()) != size.height) {
                source.fail(grid.headerLine, "glyph " + std::to_string(glyph) + " has " +
                                                 std::to_string(grid.rows.size()) + " rows, not " +
                                                 std::to_string(size.height));
            }
        }) && sound;
        for (const SourceLine& row : grid.rows) {
            sound = faults.check([&] { checkZoomRow(source, row, size); }) && sound;
        }
        bobs.push_back(sound ? fastBob(grid) : Bytes{});
    }
    if (bobs.size() < zoomFontLayout::sprites) {
        faults.check([&] {
            source.fail(0, "the zoom font has " + std::to_string(bobs.size()) + " glyphs, not 49");
        });
    }
    faults.throwAny();
    return bobs;
}

} // namespace

Bytes compileZoomFont(const SourceFile& source) {
    Bytes store;
    for (const Bytes& bob : readZoomFont(source)) {
        store.insert(store.end(), bob.begin(), bob.end());
    }
    return store;
}

Bytes compileZoomGlyphs(const SourceFile& source) {
    Bytes table;
    long at = 0;
    for (const Bytes& bob : readZoomFont(source)) {
        appendU16le(table, at);
        at += static_cast<long>(bob.size());
    }
    if (at > 0xFFFF) {
        source.fail(0, "the zoom font outgrows its u16 offsets");
    }
    return table;
}

} // namespace assetc
