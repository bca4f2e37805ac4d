#include "host/window/terminal/terminalPicture.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/pc/dacColour.h"
#include "host/pc/vga.h"
#include "platform/ports.h"

namespace {

// Cells across to cells down for a 4:3 picture of two pixels per cell.
constexpr int columnsPerEight = 8;
constexpr int rowsPerThree = 3;
constexpr char upperHalfBlock[] = "\u2580";

void appendColour(std::string& out, int layer, const Rgb8& c) {
    char code[24];
    const int n =
        std::snprintf(code, sizeof code, "\x1b[%d;2;%u;%u;%um", layer, c.red, c.green, c.blue);
    out.append(code, static_cast<std::size_t>(n));
}

constexpr int foreground = 38;
constexpr int background = 48;

} // namespace

CellArea terminalArea(int terminalColumns, int terminalRows) {
    const int columns =
        std::max(1, std::min(terminalColumns, terminalRows * columnsPerEight / rowsPerThree));
    const int rows = std::max(1, columns * rowsPerThree / columnsPerEight);
    return {std::max(0, (terminalColumns - columns) / 2), std::max(0, (terminalRows - rows) / 2),
            columns, rows};
}

void drawTerminalPicture(const Vga::VideoMemory& pixels, const Vga::Dac& dac, const CellArea& area,
                         std::string& out) {
    out.clear();
    const int pixelRows = area.rows * 2;
    for (int row = 0; row < area.rows; ++row) {
        char move[24];
        const int n =
            std::snprintf(move, sizeof move, "\x1b[%d;%dH", area.row + row + 1, area.column + 1);
        out.append(move, static_cast<std::size_t>(n));
        const int upperY = row * 2 * vga::screenHeight / pixelRows;
        const int lowerY = (row * 2 + 1) * vga::screenHeight / pixelRows;
        bool first = true;
        Rgb8 lastUpper{}, lastLower{};
        for (int column = 0; column < area.columns; ++column) {
            const int x = column * vga::screenWidth / area.columns;
            const Rgb8 upper =
                dacColour(dac, pixels[static_cast<std::size_t>(upperY * vga::screenWidth + x)]);
            const Rgb8 lower =
                dacColour(dac, pixels[static_cast<std::size_t>(lowerY * vga::screenWidth + x)]);
            if (first || upper != lastUpper) {
                appendColour(out, foreground, upper);
            }
            if (first || lower != lastLower) {
                appendColour(out, background, lower);
            }
            first = false;
            lastUpper = upper;
            lastLower = lower;
            out += upperHalfBlock;
        }
    }
    out += "\x1b[0m";
}
