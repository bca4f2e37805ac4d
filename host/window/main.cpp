// intro: the show as a user sees it on a Linux desktop. A window with the
// picture at 4:3 and the sound through the audio device; in the terminal
// when no window can be opened; silent when there is no audio device. Esc
// ends the show; closing the window, SIGINT, SIGTERM and SIGHUP end it the
// same way, through the show's own exit path, and the exit message follows
// on standard output once the window or the terminal's picture is gone.
#include <SDL.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/cli/commandLine.h"
#include "host/cli/outputFiles.h"
#include "host/window/audioOutput.h"
#include "host/window/presenter.h"
#include "host/window/showRunner.h"

namespace {

constexpr char usage[] =
    "usage: intro\n"
    "\n"
    "The FANATICO intro for Glimmerkeep 2, in a window with sound, or in the\n"
    "terminal when there is no display. Esc ends it; Alt+Enter or F11\n"
    "toggles fullscreen. The exit message follows on standard output.\n"
    "\n"
    "  -h, --help   this text\n"
    "  --version    the program's name and version\n";
constexpr char program[] = "intro";
// Set to any value, a line of pacing figures goes to standard error at exit.
constexpr char pacingStatsVariable[] = "INTRO_PACING_STATS";

std::atomic<bool> quitSignalled{false};

extern "C" void onQuitSignal(int) { quitSignalled.store(true); }

void catchQuitSignals() {
    struct sigaction action{};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal that started the show has closed. A SIGHUP ignored from
    // the start (nohup) stays ignored.
    struct sigaction hangUp{};
    sigaction(SIGHUP, nullptr, &hangUp);
    if ((hangUp.sa_flags & SA_SIGINFO) != 0 || hangUp.sa_handler != SIG_IGN) {
        sigaction(SIGHUP, &action, nullptr);
    }
}

// SDL 2 falls back to its invisible offscreen driver when there is no
// display; a user without one is better served by the terminal. A driver
// asked for by name is taken as asked.
bool displayAvailable() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    holdStandardStreams();
    std::string error;
    const auto arguments = splitArguments(std::vector<std::string>(argv + 1, argv + argc),
                                          std::array{helpOption, versionOption}, error);
    if (arguments && !arguments->empty() && (*arguments)[0].option.empty()) {
        error = "takes no arguments, not \"" + (*arguments)[0].value + "\"";
    }
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", usageErrorLine(program, error).c_str());
        return usageErrorStatus;
    }
    if (!arguments->empty()) {
        const bool help = (*arguments)[0].option == helpOption.name;
        std::fputs(help ? usage : (versionLine(program) + "\n").c_str(), stdout);
        return closeStandardOutput(program) ? 0 : fileErrorStatus;
    }
    catchQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    std::unique_ptr<AudioOutput> audio;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        audio = AudioOutput::open(error);
    } else {
        error = SDL_GetError();
    }
    if (!audio) {
        std::fprintf(stderr, "intro: no audio device (%s); the show runs silent\n", error.c_str());
    }

    std::unique_ptr<WindowPresenter> window;
    std::unique_ptr<TerminalPresenter> terminal;
    if (displayAvailable()) {
        window = WindowPresenter::open(error);
        if (!window) {
            std::fprintf(stderr, "intro: cannot open a window (%s); the show runs in the terminal\n",
                         error.c_str());
        }
    } else {
        std::fputs("intro: no display; the show runs in the terminal\n", stderr);
    }
    if (!window) {
        terminal = TerminalPresenter::open(error);
        if (!terminal) {
            std::fprintf(stderr, "intro: %s either; the show runs unseen until Ctrl+C\n", error.c_str());
        }
    }

    FrameMailbox mailbox;
    WallClock wallClock;
    std::unique_ptr<AudioClock> audioClock;
    if (audio) {
        audioClock = std::make_unique<AudioClock>(*audio);
    }
    const PlaybackClock& clock = audioClock ? static_cast<const PlaybackClock&>(*audioClock) : wallClock;
    ShowRunner runner(mailbox, clock, audio.get());
    PresentStats stats;
    PresenterContext context{runner, mailbox, clock, quitSignalled, stats};
    const std::uint64_t startNs = showClock::monotonicNanoseconds();
    runner.start();
    if (window) {
        window->run(context);
    } else if (terminal) {
        terminal->run(context);
    } else {
        while (!runner.finished()) {
            if (quitSignalled.load()) {
                runner.requestQuit();
            }
            SDL_Delay(10);
        }
    }
    runner.join();
    const std::uint64_t elapsedNs = showClock::monotonicNanoseconds() - startNs;

    // Text mode: the picture goes, then the message appears where the
    // user's shell is.
    window.reset();
    terminal.reset();
    const std::uint64_t underruns = audio ? audio->underrunSamples() : 0;
    audio.reset();
    SDL_Quit();
    writeStandardOutput(runner.consoleText());

    if (std::getenv(pacingStatsVariable) != nullptr) {
        const double seconds = static_cast<double>(elapsedNs) / 1e9;
        std::fprintf(stderr,
                     "intro: %llu frames in %.3f s (%.3f per second); %llu shown, largest gap "
                     "%.1f ms; %llu samples of audio underrun\n",
                     static_cast<unsigned long long>(runner.framesPresented()), seconds,
                     static_cast<double>(runner.framesPresented()) / seconds,
                     static_cast<unsigned long long>(stats.shown),
                     static_cast<double>(stats.largestGapNs) / 1e6,
                     static_cast<unsigned long long>(underruns));
    }
    // A lost exit message is a failed run, whatever the show's own status.
    if (!closeStandardOutput(program)) {
        return fileErrorStatus;
    }
    return runner.exitCode();
}
