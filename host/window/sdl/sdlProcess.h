// SDL's process-wide state for the window program, so that its main needs
// no SDL header: the program catches its own quit signals, and SDL is shut
// down once the window and the audio device are gone.
#pragma once

// Before any SDL subsystem starts: SDL installs no signal handlers.
void leaveSignalsToProgram();
// After the last SDL object is gone.
void quitSdl();
