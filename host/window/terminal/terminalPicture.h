// The picture as terminal text: each character cell shows two pixels, one
// above the other, as an upper half block in the upper pixel's colour on a
// background of the lower's, in 24-bit colour. The picture is scaled to the
// largest 4:3 area of cells that fits the terminal (a cell is about twice
// as tall as it is wide, so two pixels per cell are square) and centred.
#pragma once

#include <string>

#include "host/pc/vga.h"

struct CellArea {
    int column, row; // top-left cell, from 0
    int columns, rows;
    bool operator==(const CellArea&) const = default;
};

CellArea terminalArea(int terminalColumns, int terminalRows);

// Replaces `out` with the escape sequences that draw the picture in `area`.
// A colour is sent only when it differs from the cell before.
void drawTerminalPicture(const Vga::VideoMemory& pixels, const Vga::Dac& dac, const CellArea& area,
                         std::string& out);
