/*
 * Wraps the parts of a frame in functions of one signature and lists them in a table, so that a
 * cost program can run or time them in turn on one frame buffer. startFrameStages() must come
 * before the first stage, which relies on the tables, angles and music it sets up.
 */
#include "platform/dos/frameStages.h"

#include "effects/checkerBoard.h"
#include "effects/logoColumn.h"
#include "effects/sineTable.h"
#include "effects/stripScroller.h"
#include "effects/zoomPages.h"
#include "music/playerControl.h"
#include "platform/pc.h"
#include "platform/ports.h"

namespace {

// Never inlined into a caller, so that a profiler can tell them apart.
[[gnu::noinline]] void boardStage(u8* frameBuffer) {
    // The logo column advances here, so logoStage covers only its drawing.
    advanceLogoColumn();
    advanceCheckerBoard();
    drawCheckerBoard(frameBuffer);
}
[[gnu::noinline]] void logoStage(u8* frameBuffer) { drawLogoColumn(frameBuffer); }
[[gnu::noinline]] void stripStage(u8* frameBuffer) { drawStripScroller(frameBuffer); }
[[gnu::noinline]] void zoomStage(u8* frameBuffer) { drawZoomPages(frameBuffer); }
[[gnu::noinline]] void musicStage(u8*) { FrameDivider(); }
[[gnu::noinline]] void presentStage(u8* frameBuffer) {
    // The count is in dwords: 64000 / 4 = 16000.
    pc::copyToVideoMemory(frameBuffer, vga::videoMemoryBytes / 4);
}

} // namespace

const FrameStage frameStages[frameStageCount] = {
    {"board (advance both, draw)", boardStage}, {"logo column", logoStage},
    {"strip scroller", stripStage},             {"zoom pages", zoomStage},
    {"music tick", musicStage},                 {"copy to video memory", presentStage},
};

void startFrameStages() {
    buildSineTable();
    initZoomAngles();
    musicStart();
}
