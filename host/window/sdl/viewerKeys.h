// The viewer's own keys, which the show never sees, and what each does:
// F1 shows the help, F11 or Alt+Enter toggles fullscreen (exclusive, in a
// 70 Hz or 140 Hz mode where the display has one), F12 or Ctrl+F5 saves a
// screenshot and Shift+F12 one as seen, P or Pause holds the show, M
// mutes, + and - step the volume, S takes the next view. What the viewer
// chose, and the display's rate, show over the picture while the help is
// up.
#pragma once

#include <string>
#include <vector>

#include "host/window/frameMailbox.h"
#include "host/window/sdl/viewport.h"

struct SDL_KeyboardEvent;
struct SDL_Window;
class AudioOutput;
class WallClock;

enum class ViewerKey {
    none,
    fullscreen,
    help,
    screenshot,
    scaledScreenshot,
    pause,
    mute,
    louder,
    quieter,
    view
};

// The viewer's key that `key` is, or none for a key that goes to the show.
ViewerKey viewerKey(const SDL_KeyboardEvent& key);

struct ViewerSettings {
    View view = View::sharpFourByThree;
    bool helpShown = false;
    bool paused = false;
    int refreshHz = 0;           // the display's, as the presenter paces to it
    bool refreshAssumed = false; // the display did not say
    bool refreshInStep = false;  // the presents wait for its retrace
};

// What the keys act on besides the settings.
struct ViewerKeyTargets {
    SDL_Window* window;
    WallClock& clock;
    AudioOutput* audio;         // null when the show runs silent
    const FinishedFrame* shown; // null before the first frame
};

// Does what `key` asks; true when the picture must be drawn again to show
// what changed.
bool pressViewerKey(ViewerKey key, ViewerSettings& settings, const ViewerKeyTargets& targets);

// The lines over the picture: the help with the viewer's settings, and a
// word while paused.
std::vector<std::string> overlayLines(const ViewerSettings& settings, const AudioOutput* audio);

bool isFullscreen(SDL_Window* window);
