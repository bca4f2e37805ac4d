// The display's refresh against the show's 70 frames a second: the mode the
// window's exclusive fullscreen takes where the display offers one that
// shows every frame for the same number of refreshes, and what the help
// says of the rate in use.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

struct DisplayModeOffer {
    int width = 0;
    int height = 0;
    int refreshHz = 0; // 0 when the display does not say
};

// Of the display's `modes`, the one for exclusive fullscreen: a rate that
// is a whole multiple of the show's (70 Hz, 140 Hz), at the desktop's size
// where it comes at that size, else the largest; at a size, the lower such
// rate, which shows the same frames for less work. None when no mode has
// such a rate, or the desktop's own has one already: the desktop's own
// mode then serves, with no change of mode (and no blank screen while the
// display takes it).
std::optional<std::size_t> showRateMode(std::span<const DisplayModeOffer> modes,
                                        const DisplayModeOffer& desktop);

// The help's line on the display's rate and what it means for the frames:
// one frame in 7 dropped at 60 Hz, every frame once at 70 Hz, held for one
// or two refreshes faster. `assumed` when the display did not say and the
// usual 60 Hz is taken; not `inStep` where the presents do not wait for the
// retrace, so that each frame is drawn as it falls due and the display
// takes what it takes.
std::string refreshLine(int refreshHz, bool assumed, bool inStep);
