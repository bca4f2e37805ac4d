#include "host/window/viewport.h"

#include <algorithm>

#include "platform/ports.h"

namespace {
constexpr int aspectWidth = 4;
constexpr int aspectHeight = 3;
constexpr int shownHeight = 240; // 320 x 200 shown at 4:3
// The share of the desktop, in percent, that the first window may take.
constexpr int desktopSharePercent = 85;
} // namespace

ViewRect fitFourByThree(int outputWidth, int outputHeight) {
    int w = outputWidth;
    int h = outputWidth * aspectHeight / aspectWidth;
    if (h > outputHeight) {
        h = outputHeight;
        w = outputHeight * aspectWidth / aspectHeight;
    }
    return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

ViewRect defaultWindowSize(int desktopWidth, int desktopHeight) {
    const int roomWidth = desktopWidth * desktopSharePercent / 100;
    const int roomHeight = desktopHeight * desktopSharePercent / 100;
    const int scale = std::max(1, std::min(roomWidth / vga::screenWidth, roomHeight / shownHeight));
    return {0, 0, vga::screenWidth * scale, shownHeight * scale};
}
