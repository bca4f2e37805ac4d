// Where the 320 x 200 picture goes in a window: the largest 4:3 rectangle
// that fits (the picture at 320 x 240 proportions, black bars round it),
// and the integer enlargement that keeps it sharp. The picture is first
// enlarged by whole factors with no filtering and only the last, smaller
// step to the rectangle is filtered, so just the seams between source
// pixels are blended: sharp at any size, without uneven rows.
#pragma once

#include <cstdint>

struct ViewRect {
    int x, y, w, h;
    bool operator==(const ViewRect&) const = default;
};

struct WholeFactors {
    int x, y;
    bool operator==(const WholeFactors&) const = default;
};

ViewRect fitFourByThree(int outputWidth, int outputHeight);
// The largest whole enlargement of the picture no bigger than `rect`, at
// least 1.
WholeFactors sharpPrescale(const ViewRect& rect);
// A comfortable first window: the largest whole multiple of 320 x 240 that
// leaves room round it on the desktop.
ViewRect defaultWindowSize(int desktopWidth, int desktopHeight);
