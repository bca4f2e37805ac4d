// The CheckerBoard: the background of every frame, tiles of palette entries
// 252 and 253 over the whole screen. The tile size pulses with the sine of
// the board's angle and the pattern scrolls at the speed of the current
// SpeedList pair, which changes each time the angle wraps (every 128 frames).
//
// Only one pixel row is computed per frame (lineA) and its colour-swapped
// twin (lineB); all 200 rows of the FrameBuffer are copies of the two.
#pragma once

#include "platform/types.h"

inline constexpr u8 boardColourA = 252;
inline constexpr u8 boardColourB = 253;

struct CheckerBoard {
    u16 boardPhaseX; // low 8 bits count 128ths of a tile
    u16 boardPhaseY;
    u16 tileSize;    // 8.8 pixels
    u16 boardAngle;  // SineOffset within the half turn, steps of 0x20
    i16 boardSpeedX; // added to boardPhaseX every frame
    i16 boardSpeedY;
    u16 speedCursor; // byte offset of the pair in use within the SpeedList
};

// The board's state as the show's data stores it.
inline constexpr CheckerBoard checkerBoardStart{0, 0, 0, 0, 0, 0, 0};

// Puts the board in the given state: the stored start values unless told
// otherwise. The show starts from them; tests use this between runs and to
// draw the board from a chosen state.
void resetCheckerBoard(const CheckerBoard& state = checkerBoardStart);

// The board's state, for the benefit of tests and tools.
const CheckerBoard& checkerBoard();

void advanceCheckerBoard();

// Writes every byte of the 64000-byte frameBuffer (4-byte aligned).
void drawCheckerBoard(u8* frameBuffer);
