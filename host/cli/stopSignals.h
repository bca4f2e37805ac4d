// Ctrl+C, SIGTERM and SIGHUP during a long run: the run stops at its next
// step, removes what it has written, and the program then ends by the same
// signal, so a shell or a script sees it as interrupted.
#pragma once

// From here on the three signals are noted, not fatal.
void catchStopSignals();
// The signal that came, or 0.
int stopSignal();
// Ends the program by the signal that came, as if it had not been caught.
[[noreturn]] void endByStopSignal();
