// Waiting for the next frame without asking the display about events it
// has not sent. SDL's own wait asks an X server a dozen times a frame
// (each a system call that finds nothing), then sleeps on its connection;
// here the sleep on the connection comes first, and SDL is asked to take
// in events only when something arrived, or now and then for its own
// upkeep (the screen saver, a window manager's ping).
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;

class DisplayWait {
public:
    // Null when the window's display is no X one: SDL's own wait serves.
    static std::unique_ptr<DisplayWait> open(SDL_Window* window);
    ~DisplayWait();
    DisplayWait(const DisplayWait&) = delete;
    DisplayWait& operator=(const DisplayWait&) = delete;

    // Sleeps up to `milliseconds` (0: not at all) for the display to send
    // something; true when SDL should take in events now.
    bool wait(int milliseconds);

private:
    struct X;
    explicit DisplayWait(std::unique_ptr<X> x);
    std::unique_ptr<X> x_;
};
