// intro: the show as a user sees it on a Linux desktop. A window with the
// picture at 4:3 and the sound through the audio device; in the terminal
// when no window can be opened; silent when there is no audio device. Esc
// ends the show; closing the window, SIGINT, SIGTERM and SIGHUP end it the
// same way, through the show's own exit path, and the exit message follows
// on standard output once the window or the terminal's picture is gone.

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/audioOutput.h"
#include "host/cli/commandLine.h"
#include "host/cli/outputFiles.h"
#include "host/cli/showDataOption.h"
#include "host/window/presenter.h"
#include "host/window/sdl/sdlProcess.h"
#include "host/window/showRunner.h"

namespace {

constexpr char usage[] = "usage: intro\n"
                         "\n"
                         "The intro, in a window with sound named by the show's title, or in the\n"
                         "terminal when there is no display. Esc ends it; Alt+Enter or F11\n"
                         "toggles fullscreen. In the window: F1 help, F12 or Ctrl+F5 screenshot\n"
                         "(into $XDG_PICTURES_DIR or ~/Pictures; Shift+F12 as seen, 1600 x 1200),\n"
                         "P or Pause pause, M mute, + and - volume, S sharp 4:3 or whole-number\n"
                         "scaling. The exit message follows on standard output.\n"
                         "\n"
                         "  --data FILE  show the data of this show-data file (intro-make's)\n"
                         "  -h, --help   this text\n"
                         "  --version    the program's name and version\n";
constexpr char program[] = "intro";
constexpr KnownOption dataOption{"--data", true};
// Set to any value, a line of pacing figures goes to standard error at exit.
constexpr char pacingStatsVariable[] = "INTRO_PACING_STATS";
// Names a file for a line per frame the window showed: when (monotonic
// nanoseconds) and which; bench/frameSpacing.py reads it.
constexpr char presentLogVariable[] = "INTRO_PRESENT_LOG";
// With neither window nor terminal, how often the quit signal is looked for.
constexpr auto unseenPoll = std::chrono::milliseconds(10);

std::atomic<bool> quitSignalled{false};

extern "C" void onQuitSignal(int) { quitSignalled.store(true); }

void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal that started the show has closed. A SIGHUP ignored from
    // the start (nohup) stays ignored.
    struct sigaction hangUp {};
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

// Frames run over the whole run; the frame rate the picture achieved
// between its first and last frame shown, paused time left out.
void printPacingStats(const ShowRunner& runner, const PresentStats& stats, const WallClock& clock,
                      std::uint64_t elapsedNs, std::uint64_t underruns) {
    const double seconds = static_cast<double>(elapsedNs) / 1e9;
    const std::uint64_t pausedNs = clock.pausedNanoseconds();
    const std::uint64_t shownNs = stats.lastAtNs - stats.firstAtNs;
    const double rate = stats.lastNumber > stats.firstNumber && shownNs > pausedNs
                            ? static_cast<double>(stats.lastNumber - stats.firstNumber) * 1e9 /
                                  static_cast<double>(shownNs - pausedNs)
                            : static_cast<double>(runner.framesPresented()) / seconds;
    const RateFollowerStats sound = runner.soundFollowing();
    std::fprintf(stderr,
                 "intro: %llu frames in %.3f s, %.3f frames per second shown; %llu shown, largest "
                 "gap %.1f ms; %.1f s paused; sound ratio %.5f to %.5f, %llu samples of audio "
                 "underrun, %llu samples dropped, %llu repeated\n",
                 static_cast<unsigned long long>(runner.framesPresented()), seconds, rate,
                 static_cast<unsigned long long>(stats.shown),
                 static_cast<double>(stats.largestGapNs) / 1e6, static_cast<double>(pausedNs) / 1e9,
                 sound.lowestRatio, sound.highestRatio, static_cast<unsigned long long>(underruns),
                 static_cast<unsigned long long>(sound.droppedSamples),
                 static_cast<unsigned long long>(sound.repeatedSamples));
}

bool writePresentLog(const char* path, const std::vector<PresentedFrame>& log) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return false;
    }
    for (const PresentedFrame& frame : log) {
        std::fprintf(file, "%llu %llu\n", static_cast<unsigned long long>(frame.atNs),
                     static_cast<unsigned long long>(frame.number));
    }
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    holdStandardStreams();
    std::string error;
    const auto arguments = splitArguments(std::vector<std::string>(argv + 1, argv + argc),
                                          std::array{helpOption, versionOption, dataOption}, error);
    std::optional<std::string> dataFile;
    std::optional<std::string> askedFor; // --help or --version
    for (const Argument& a : arguments ? *arguments : std::vector<Argument>{}) {
        if (a.option.empty()) {
            error = "takes no file names, not \"" + a.value + "\"";
        } else if (a.option == dataOption.name) {
            dataFile = a.value;
        } else {
            askedFor = a.option;
        }
    }
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", usageErrorLine(program, error).c_str());
        return usageErrorStatus;
    }
    if (askedFor) {
        const bool help = *askedFor == helpOption.name;
        std::fputs(help ? usage : (versionLine(program) + "\n").c_str(), stdout);
        return closeStandardOutput(program) ? 0 : fileErrorStatus;
    }
    if (dataFile && !bindShowDataFile(*dataFile, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return fileErrorStatus;
    }
    catchQuitSignals();
    leaveSignalsToProgram();

    std::unique_ptr<AudioSubsystem> audioSubsystem = AudioSubsystem::start(error);
    std::unique_ptr<AudioOutput> audio;
    if (audioSubsystem) {
        audio = AudioOutput::open(error);
    }
    if (!audio) {
        std::fprintf(stderr, "intro: no audio device (%s); the show runs silent\n", error.c_str());
    }

    std::unique_ptr<WindowPresenter> window;
    std::unique_ptr<TerminalPresenter> terminal;
    if (displayAvailable()) {
        window = WindowPresenter::open(error);
        if (!window) {
            std::fprintf(stderr,
                         "intro: cannot open a window (%s); the show runs in the terminal\n",
                         error.c_str());
        }
    } else {
        std::fputs("intro: no display; the show runs in the terminal\n", stderr);
    }
    if (!window) {
        terminal = TerminalPresenter::open(error);
        if (!terminal) {
            std::fprintf(stderr, "intro: %s either; the show runs unseen until Ctrl+C\n",
                         error.c_str());
        }
    }

    FrameMailbox mailbox;
    WallClock clock;
    ShowRunner runner(mailbox, clock, audio.get());
    PresentStats stats;
    const char* presentLog = std::getenv(presentLogVariable);
    stats.keepLog = presentLog != nullptr;
    PresenterContext context{runner, mailbox, clock, quitSignalled, stats, audio.get()};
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
            std::this_thread::sleep_for(unseenPoll);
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
    audioSubsystem.reset();
    quitSdl();
    writeStandardOutput(runner.consoleText());

    if (std::getenv(pacingStatsVariable) != nullptr) {
        printPacingStats(runner, stats, clock, elapsedNs, underruns);
    }
    if (presentLog != nullptr && !writePresentLog(presentLog, stats.log)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, presentLog);
    }
    // A lost exit message is a failed run, whatever the show's own status.
    if (!closeStandardOutput(program)) {
        return fileErrorStatus;
    }
    return runner.exitCode();
}
