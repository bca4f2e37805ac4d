#include "host/window/sdl/helpOverlay.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;
constexpr int cellWidth = glyphWidth + 1;   // a blank column between characters
constexpr int cellHeight = glyphHeight + 3; // and blank rows between lines
constexpr int marginCells = 1;
// The text is sized as if the box held at least this many cells, so a
// line or two alone is as large as the help's lines.
constexpr int leastColumns = 46;
constexpr int leastRows = 16;
constexpr std::uint32_t textColour = 0xFFFFFFFF;
// The box keeps a quarter of the picture's brightness under the text.
constexpr std::uint32_t darkenMask = 0x003F3F3F;
constexpr std::uint32_t opaque = 0xFF000000;
// The same for a layer laid over the picture: black, three quarters opaque
// (premultiplied).
constexpr std::uint32_t shade = 0xC0000000;

struct Glyph {
    char c;
    std::array<std::uint8_t, glyphHeight> rows; // bit 4 is the leftmost pixel
};

// clang-format off
constexpr Glyph font[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
};
// clang-format on

const Glyph* glyphFor(char c) {
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    for (const Glyph& glyph : font) {
        if (glyph.c == c) {
            return &glyph;
        }
    }
    return nullptr;
}

constexpr std::string_view helpLines[] = {
    "F1              THIS HELP",
    "ESC             END THE SHOW",
    "ALT+ENTER, F11  FULLSCREEN",
    "F12, CTRL+F5    SCREENSHOT",
    "SHIFT+F12       SCREENSHOT AS SEEN, 1600 X 1200",
    "P, PAUSE        PAUSE AND RESUME",
    "M               MUTE",
    "+ AND -         VOLUME",
    "S               SHARP 4:3 OR WHOLE PIXELS",
};

void drawText(std::span<const std::string_view> lines, const TextBox& box, std::uint32_t* pixels,
              int pitch) {
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const int lineTop =
            (static_cast<int>(line) + marginCells) * cellHeight * box.scale + box.scale;
        for (std::size_t i = 0; i < lines[line].size(); ++i) {
            const Glyph* glyph = glyphFor(lines[line][i]);
            if (glyph == nullptr) {
                continue;
            }
            const int glyphLeft = (static_cast<int>(i) + marginCells) * cellWidth * box.scale;
            for (int gy = 0; gy < glyphHeight * box.scale; ++gy) {
                std::uint32_t* row =
                    pixels + static_cast<std::ptrdiff_t>(lineTop + gy) * pitch + glyphLeft;
                const std::uint8_t bits = glyph->rows[static_cast<std::size_t>(gy / box.scale)];
                for (int gx = 0; gx < glyphWidth * box.scale; ++gx) {
                    if ((bits >> (glyphWidth - 1 - gx / box.scale) & 1) != 0) {
                        row[gx] = textColour;
                    }
                }
            }
        }
    }
}

} // namespace

std::span<const std::string_view> viewerHelp() { return helpLines; }

bool fontHasGlyph(char c) { return glyphFor(c) != nullptr; }

TextBox layOutTextBox(std::span<const std::string_view> lines, int width, int height) {
    std::size_t longest = 0;
    for (std::string_view line : lines) {
        longest = std::max(longest, line.size());
    }
    const int columns = static_cast<int>(longest) + 2 * marginCells;
    const int rows = static_cast<int>(lines.size()) + 2 * marginCells;
    const int scale = std::min(width / (std::max(columns, leastColumns) * cellWidth),
                               height / (std::max(rows, leastRows) * cellHeight));
    if (scale <= 0 || lines.empty()) {
        return {};
    }
    const int boxWidth = columns * cellWidth * scale;
    const int boxHeight = rows * cellHeight * scale;
    return {(width - boxWidth) / 2, (height - boxHeight) / 2, boxWidth, boxHeight, scale};
}

void drawTextLayer(std::span<const std::string_view> lines, const TextBox& box,
                   std::uint32_t* pixels) {
    std::fill(pixels, pixels + static_cast<std::ptrdiff_t>(box.width) * box.height, shade);
    drawText(lines, box, pixels, box.width);
}

void drawTextBox(std::span<const std::string_view> lines, std::uint32_t* pixels, int pitch,
                 int width, int height) {
    const TextBox box = layOutTextBox(lines, width, height);
    std::uint32_t* corner = pixels + static_cast<std::ptrdiff_t>(box.top) * pitch + box.left;
    for (int y = 0; y < box.height; ++y) {
        std::uint32_t* row = corner + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < box.width; ++x) {
            row[x] = opaque | (row[x] >> 2 & darkenMask);
        }
    }
    drawText(lines, box, corner, pitch);
}
