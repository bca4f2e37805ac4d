// The signals a terminal presenter answers while it holds the terminal.
// Stop (SIGTSTP) and continue (fg) are noted for the presenter's own loop,
// which gives the terminal back before the process stops and takes it again
// once it runs in the foreground: all of its terminal output stays on one
// thread. A signal that would end the process outright (Ctrl+\, a crash, an
// uncaught SIGUSR1, ...) restores the terminal in the handler and then takes
// its usual course. Signals that are ignored, or already have a handler
// (the quit signals of main, a sanitizer's fault handler), are left as they
// are.
#pragma once

#include <termios.h>

#include <string_view>

namespace terminalSignals {

// Installs the handlers. While holding, a fatal signal writes `leaveScreen`
// to the terminal `fd` and puts back its settings `saved`; the text must
// outlive the handlers.
void install(int fd, const termios& saved, std::string_view leaveScreen);
// Puts back the dispositions install() found.
void uninstall();

// Whether a fatal signal must restore the terminal: false while the show
// runs in the background with the terminal given back.
void setHolding(bool holding);

// True once after each stop request (SIGTSTP) or continue (SIGCONT).
bool takeStopRequest();
bool takeContinued();

// Stops the process as SIGTSTP's default action would; returns once it is
// continued.
void stopHere();
// The suspend key's stop: SIGTSTP to the whole process group (the shell's
// job), as the terminal sends it; this process stops at once or, if the
// signal reaches the handler first, through the next takeStopRequest().
void stopJob();

} // namespace terminalSignals
