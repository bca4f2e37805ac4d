#include "host/window/sdl/displayWait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "host/audio/showClock.h"

namespace {
// SDL's upkeep in its event pump wants a call now and then even when
// nothing arrives; a few times a second is plenty.
constexpr std::uint64_t upkeepNs = 250'000'000;
} // namespace

struct DisplayWait::X {
    Display* display = nullptr;
    int connection = -1;
    std::uint64_t pumpedAtNs = 0;
};

std::unique_ptr<DisplayWait> DisplayWait::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    auto x = std::make_unique<X>();
    x->display = info.info.x11.display;
    x->connection = ConnectionNumber(x->display);
    x->pumpedAtNs = showClock::monotonicNanoseconds();
    return std::unique_ptr<DisplayWait>(new DisplayWait(std::move(x)));
}

DisplayWait::DisplayWait(std::unique_ptr<X> x) : x_(std::move(x)) {}
DisplayWait::~DisplayWait() = default;

bool DisplayWait::wait(int milliseconds) {
    X& x = *x_;
    // Events read with a reply (the scaler's sync) wait in Xlib already.
    bool arrived = XEventsQueued(x.display, QueuedAlready) > 0;
    if (!arrived) {
        // Whatever SDL or the scaler left unsent goes before the sleep.
        XFlush(x.display);
        pollfd connection{x.connection, POLLIN, 0};
        arrived = poll(&connection, 1, milliseconds) > 0;
    }
    const std::uint64_t nowNs = showClock::monotonicNanoseconds();
    if (arrived || nowNs - x.pumpedAtNs >= upkeepNs) {
        x.pumpedAtNs = nowNs;
        return true;
    }
    return false;
}
