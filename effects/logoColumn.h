// The logo column: eight LayoutBob letters stacked 50 rows apart that slide
// up and down together while each swings sideways on a sine wave lagging
// the letter above by an eighth of a turn, so the column wriggles.
//
// A LayoutBob stores only its opaque pixels; the shape of its rows is a few
// (RowLayout, row count) groups over layouts shared by all letters.
#pragma once

#include "platform/types.h"

// Where a letter's records live: the descriptor and layout image (logo.bin,
// whose references are offsets from its start) and the PixelBlob store.
struct LogoStore {
    const u8* image;
    const u8* pixels;
};

struct LogoColumn {
    u16 logoPhaseX; // SineOffset of the sideways swing
    u16 logoPhaseY; // SineOffset of the vertical slide
    i16 logoBaseY;
};

inline constexpr LogoColumn logoColumnStart{0, 0, 0};

void resetLogoColumn();
const LogoColumn& logoColumn();

void advanceLogoColumn();

// Draws the eight letters of the stored LogoList, top to bottom.
void drawLogoColumn(u8* frameBuffer);

// Draws the letter whose descriptor is at offset bob in store.image with its
// top-left corner at (x, y). Clips rows only: x must keep the letter inside
// the row.
void drawLayoutBob(u8* frameBuffer, i16 x, i16 y, const LogoStore& store, u16 bob);
