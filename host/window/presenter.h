// The two ways of showing the show: an SDL window, or the terminal when no
// window can be opened. Each runs on the main thread until the show has
// ended, showing the frames of `mailbox` as `clock` reaches them, passing
// keys to the show, and asking it to quit when the window is closed or
// `quitSignalled` is set (SIGINT, SIGTERM, SIGHUP). The window also takes
// the viewer's own keys (help, screenshot, pause, mute, volume, scaling),
// which the show never sees.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "host/window/frameMailbox.h"
#include "host/window/presentStats.h"
#include "host/window/showClock.h"
#include "host/window/showRunner.h"

struct PresenterContext {
    ShowRunner& runner;
    const FrameMailbox& mailbox;
    WallClock& clock;
    const std::atomic<bool>& quitSignalled;
    PresentStats& stats;
    AudioOutput* audio; // null when the show runs silent
};

class WindowPresenter {
public:
    // Null, with the reason in `error`, when no window can be opened. SDL's
    // video subsystem is set up here and shut down by the destructor.
    static std::unique_ptr<WindowPresenter> open(std::string& error);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    void run(PresenterContext& context);

private:
    struct Sdl;
    explicit WindowPresenter(std::unique_ptr<Sdl> sdl);
    std::unique_ptr<Sdl> sdl_;
};

class TerminalPresenter {
public:
    // Null, with the reason in `error`, without a terminal to draw on.
    // Raw mode and the alternate screen are in force until destruction.
    static std::unique_ptr<TerminalPresenter> open(std::string& error);
    ~TerminalPresenter();
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;

    void run(PresenterContext& context);

private:
    struct Tty;
    explicit TerminalPresenter(std::unique_ptr<Tty> tty);
    std::unique_ptr<Tty> tty_;
};

// How long to wait, in whole milliseconds rounded up, for the next frame
// after `shown` to fall due, at most `longest`; 0 when it is due already.
int millisecondsUntilNextFrame(const FrameMailbox& mailbox, const PlaybackClock& clock,
                               std::uint64_t shown, int longest);
