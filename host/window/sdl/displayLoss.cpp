#include "host/window/sdl/displayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char* displayGone = "intro: the display went away; the show ends\n";

// Xlib's own handler calls exit(), which runs the program's destructors
// while the show's thread and the sound's thread still use what they tear
// down, and the process dies in the heap. Nothing of the show needs
// saving, so the process ends on the spot; only async-signal-safe calls.
[[noreturn]] int endAtOnce(Display* /*gone*/) {
    const ssize_t written = write(STDERR_FILENO, displayGone, std::strlen(displayGone));
    static_cast<void>(written);
    _exit(1);
}

} // namespace

void endAtOnceWhenDisplayGoes() { XSetIOErrorHandler(endAtOnce); }
