// The board is drawn from one 8.8 run counter per axis: its high byte counts
// the pixels (or rows) left in the current run, its low byte carries the
// fraction of the tile size from run to run. So the loops over pixels and
// rows need no division; there are two divisions per frame, one per axis.
#include "effects/checkerBoard.h"

#include <cstring>

#include "assets/assets.h"
#include "effects/sineTable.h"
#include "platform/ports.h"

namespace {

constexpr u16 angleStep = 0x20;
constexpr u32 lineCentre = 0xA000; // 160 pixels, 8.8
constexpr u32 rowCentre = 0x6400;  // 100 rows, 8.8
constexpr i32 tileSizeBase = 8192; // 32 pixels, 8.8
constexpr u16 runUnit = 0x100;     // one pixel in the counter's high byte
constexpr u32 swapColours = 0x01010101; // 252 <-> 253 in four pixels at once

CheckerBoard board = checkerBoardStart;
alignas(4) u8 lineA[vga::screenWidth];
alignas(4) u8 lineB[vga::screenWidth];

// Where the first tile edge falls on an axis: the tile number q under the
// first pixel and the run counter that ends the first run.
struct AxisStart {
    u32 tileNumber;
    u16 runCounter;
};

AxisStart axisStart(u16 phase, u32 centre, u32 tile) {
    const u32 origin = (((phase & 0xFFu) * tile) >> 7) + centre - (tile >> 1);
    const u32 q = origin / tile;
    const u32 r = origin - q * tile;
    return {q, static_cast<u16>(r + runUnit)};
}

bool isSpeedTerminator(u16 cursor) {
    return readI16le(assets::speedList, cursor + speedListLayout::xOffset) == 0 &&
           readI16le(assets::speedList, cursor + speedListLayout::yOffset) == 0;
}

void buildLines(u16 tile) {
    const AxisStart start = axisStart(board.boardPhaseX, lineCentre, tile);
    u8 colour = (start.tileNumber & 1u) ? boardColourB : boardColourA;
    u16 counter = start.runCounter;
    for (u16 x = 0;; ++x) {
        lineA[x] = colour;
        if (x == vga::screenWidth - 1) {
            break;
        }
        counter = static_cast<u16>(counter - runUnit);
        if ((counter >> 8) == 0) {
            counter = static_cast<u16>(counter + tile);
            colour ^= 1u;
        }
    }
    for (u16 x = 0; x < vga::screenWidth; x += 4) {
        u32 four;
        std::memcpy(&four, lineA + x, 4);
        four ^= swapColours;
        std::memcpy(lineB + x, &four, 4);
    }
}

} // namespace

void resetCheckerBoard(const CheckerBoard& state) { board = state; }

const CheckerBoard& checkerBoard() { return board; }

void advanceCheckerBoard() {
    const u16 angle = static_cast<u16>(board.boardAngle + angleStep);
    if (angle > halfTurnMask) {
        board.speedCursor = static_cast<u16>(board.speedCursor + speedListLayout::pairBytes);
        if (isSpeedTerminator(board.speedCursor)) {
            board.speedCursor = 0;
        }
        board.boardSpeedX =
            readI16le(assets::speedList, board.speedCursor + speedListLayout::xOffset);
        board.boardSpeedY =
            readI16le(assets::speedList, board.speedCursor + speedListLayout::yOffset);
    }
    board.boardAngle = angle & halfTurnMask;
    board.tileSize = static_cast<u16>((sineAt(board.boardAngle) >> 1) + tileSizeBase);
    board.boardPhaseX = static_cast<u16>(board.boardPhaseX + board.boardSpeedX);
    board.boardPhaseY = static_cast<u16>(board.boardPhaseY + board.boardSpeedY);
}

void drawCheckerBoard(u8* frameBuffer) {
    const u16 tile = board.tileSize;
    buildLines(tile);

    // After a run of lineA rows the fraction carries on; after a run of
    // lineB rows the counter restarts at the tile size and drops it. The
    // rows are defined by this counter, not by the closed form of the line.
    const AxisStart start = axisStart(board.boardPhaseY, rowCentre, tile);
    bool onLineB = (start.tileNumber & 1u) != 0;
    u16 counter = start.runCounter;
    for (u16 y = 0;; ++y) {
        std::memcpy(frameBuffer + std::size_t{y} * vga::screenWidth, onLineB ? lineB : lineA,
                    vga::screenWidth);
        if (y == vga::screenHeight - 1) {
            break;
        }
        counter = static_cast<u16>(counter - runUnit);
        if ((counter >> 8) == 0) {
            counter = onLineB ? tile : static_cast<u16>(counter + tile);
            onLineB = !onLineB;
        }
    }
}
