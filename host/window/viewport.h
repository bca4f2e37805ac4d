// Where the 320 x 200 picture goes in a window: the largest 4:3 rectangle
// that fits (the picture at 320 x 240 proportions, black bars round it).
#pragma once

#include <cstdint>

struct ViewRect {
    int x, y, w, h;
    bool operator==(const ViewRect&) const = default;
};

ViewRect fitFourByThree(int outputWidth, int outputHeight);
// A comfortable first window: the largest whole multiple of 320 x 240 that
// leaves room round it on the desktop.
ViewRect defaultWindowSize(int desktopWidth, int desktopHeight);
