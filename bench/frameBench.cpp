// One whole frame's composition (every effect advanced once and drawn into
// the FrameBuffer), and each layer alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "assets/assets.h"
#include "effects/checkerBoard.h"
#include "effects/copyRun.h"
#include "effects/fastBob.h"
#include "effects/logoColumn.h"
#include "effects/sineTable.h"
#include "effects/stripScroller.h"
#include "effects/zoomPages.h"
#include "frame/intro.h"

namespace {

alignas(4) u8 frameBuffer[64000];

void composeWholeFrame(benchmark::State& state) {
    buildSineTable();
    resetShowState();
    for (auto _ : state) {
        composeFrame(frameBuffer);
        benchmark::DoNotOptimize(frameBuffer);
    }
}
BENCHMARK(composeWholeFrame);

void drawBoard(benchmark::State& state) {
    buildSineTable();
    resetCheckerBoard();
    advanceCheckerBoard();
    for (auto _ : state) {
        drawCheckerBoard(frameBuffer);
        benchmark::DoNotOptimize(frameBuffer);
    }
}
BENCHMARK(drawBoard);

// The column keeps moving, so the count of letters on the screen varies
// over the frames as it does in the show.
void drawLogo(benchmark::State& state) {
    buildSineTable();
    resetLogoColumn();
    for (auto _ : state) {
        advanceLogoColumn();
        drawLogoColumn(frameBuffer);
        benchmark::DoNotOptimize(frameBuffer);
    }
}
BENCHMARK(drawLogo);

void drawStrip(benchmark::State& state) {
    resetStripScroller();
    for (auto _ : state) {
        drawStripScroller(frameBuffer);
        benchmark::DoNotOptimize(frameBuffer);
    }
}
BENCHMARK(drawStrip);

// Frames 129 to 828 hold the page gathered: every character on the screen.
void drawZoomHeld(benchmark::State& state) {
    buildSineTable();
    initZoomAngles();
    resetZoomPages();
    for (int frame = 0; frame < 200; ++frame) {
        drawZoomPages(frameBuffer);
    }
    for (auto _ : state) {
        drawZoomPages(frameBuffer);
        benchmark::DoNotOptimize(frameBuffer);
    }
}
BENCHMARK(drawZoomHeld);

const u8* zoomLetterA() {
    return assets::showData.zoomFont.bytes + readU16le(assets::showData.zoomGlyphs.bytes, 0);
}

// A glyph through the clipping path, which glyphs crossing the screen's edge take.
void drawOneZoomGlyph(benchmark::State& state) {
    const u8* letterA = zoomLetterA();
    for (auto _ : state) {
        drawFastBob(frameBuffer, 101, 60, letterA);
        benchmark::DoNotOptimize(frameBuffer);
    }
}
BENCHMARK(drawOneZoomGlyph);

// The same glyph wholly on the screen, as the pages draw most of theirs:
// through its flat form.
void drawOneZoomGlyphFlat(benchmark::State& state) {
    const u8* letterA = zoomLetterA();
    std::vector<u8> spans(flatBobBytes(letterA));
    const FlatBob flat = flattenFastBob(letterA, spans.data());
    for (auto _ : state) {
        drawFastBobFlat(frameBuffer, 101, 60, letterA, flat);
        benchmark::DoNotOptimize(frameBuffer);
    }
}
BENCHMARK(drawOneZoomGlyphFlat);

// A logo row's full span: 82 bytes to an odd address.
void copyLogoRow(benchmark::State& state) {
    for (auto _ : state) {
        u8* to = frameBuffer + 321;
        const u8* from = assets::showData.logoPixels.bytes + 4;
        copyRun(to, from, 82);
        benchmark::DoNotOptimize(frameBuffer);
    }
}
BENCHMARK(copyLogoRow);

} // namespace
