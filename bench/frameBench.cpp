// One whole frame's composition (every effect advanced once and drawn into
// the FrameBuffer), and the board alone.
#include <benchmark/benchmark.h>

#include "effects/checkerBoard.h"
#include "effects/sineTable.h"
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

} // namespace
