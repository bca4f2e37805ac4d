/*
 * Thin wrappers over SDL's process-wide hint and shutdown calls.
 */
#include "host/window/sdl/sdlProcess.h"

#include <SDL.h>

// SIGINT and SIGTERM then raise no SDL_QUIT event.
void leaveSignalsToProgram() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

void quitSdl() { SDL_Quit(); }
