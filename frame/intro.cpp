// Start-up, in order: interrupts off, the sine table, the zoom pages'
// angles, video mode 0x13, the music player, the palette. Then one frame
// per display refresh: compose the FrameBuffer, advance the music, wait for
// the retrace to begin and end, copy the picture to video memory, and read
// the keyboard port once. The byte 0x01 (Esc pressed) takes the exit path:
// the music stopped, interrupts on, text mode, the exit message, terminate.
#include "frame/intro.h"

#include "assets/assets.h"
#include "effects/checkerBoard.h"
#include "effects/logoColumn.h"
#include "effects/sineTable.h"
#include "effects/stripScroller.h"
#include "effects/zoomPages.h"
#include "music/playerControl.h"
#include "music/playerState.h"
#include "platform/pc.h"
#include "platform/ports.h"

namespace {

// Never cleared: the checkerboard writes all of it first in every frame.
alignas(4) u8 frameBuffer[vga::videoMemoryBytes];

constexpr u16 presentDwords = vga::videoMemoryBytes / 4;
constexpr u8 exitStatus = 0;

void uploadPalette() {
    pc::outPort(vga::dacWriteIndexPort, assets::palette[paletteLayout::startIndexOffset]);
    for (u16 i = 0; i < paletteLayout::colourBytes; ++i) {
        pc::outPort(vga::dacDataPort, assets::palette[paletteLayout::firstColourOffset + i]);
    }
}

// A frame that arrives during a retrace passes the first wait at once and
// goes out at the end of that retrace.
void waitForRetrace() {
    while ((pc::inPort(vga::inputStatusPort) & vga::retraceBit) == 0) {
    }
    while ((pc::inPort(vga::inputStatusPort) & vga::retraceBit) != 0) {
    }
}

} // namespace

void composeFrame(u8* target) {
    advanceLogoColumn();
    advanceCheckerBoard();
    drawCheckerBoard(target);
    drawLogoColumn(target);
    drawStripScroller(target);
    drawZoomPages(target);
}

void resetShowState() {
    resetLogoColumn();
    resetCheckerBoard();
    resetStripScroller();
    resetZoomPages();
    initZoomAngles();
    resetPlayerVariables();
}

void introMain() {
    pc::disableInterrupts();
    buildSineTable();
    initZoomAngles();
    pc::biosSetVideoMode(vga::graphicsMode);
    musicStart();
    uploadPalette();

    for (;;) {
        composeFrame(frameBuffer);
        FrameDivider();
        waitForRetrace();
        pc::copyToVideoMemory(frameBuffer, presentDwords);
        if (pc::inPort(keyboard::dataPort) == keyboard::escMakeCode) {
            break;
        }
    }

    musicStop();
    pc::enableInterrupts();
    pc::biosSetVideoMode(vga::textMode);
    pc::dosPrint(assets::exitMessage);
    pc::dosTerminate(exitStatus);
}
