// INTRO.EXE: the show, on the real machine.
#include "frame/intro.h"
#include "platform/dos/stub.h"

extern "C" void dosMain() {
    introMain();
    // introMain ends in DOS terminate, which does not come back.
    __builtin_unreachable();
}
