#include "host/window/terminal/terminalSignals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace terminalSignals {
namespace {

// The catchable signals whose default action ends the process.
constexpr std::array fatalSignals{
    SIGHUP,  SIGINT,  SIGQUIT,                                    // the terminal's
    SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,  SIGSEGV, SIGSYS, // faults
    SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
// With them, SIGTSTP and SIGCONT.
constexpr std::size_t handledSignals = fatalSignals.size() + 2;

// What the handlers read: written before they are installed, so a handler
// sees it whole.
struct Held {
    int fd = -1;
    termios saved{};
    std::string_view leaveScreen;
};
Held held;
std::atomic<bool> holding{false};
std::atomic<bool> stopRequested{false};
std::atomic<bool> continued{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handlers use these flags");

struct Saved {
    int signal;
    struct sigaction action;
    bool replaced;
};
std::array<Saved, handledSignals> previous{};
std::size_t previousCount = 0;

// Only async-signal-safe calls: write and tcsetattr.
void restoreFromHandler() {
    std::string_view text = held.leaveScreen;
    while (!text.empty()) {
        const ssize_t n = ::write(held.fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    tcsetattr(held.fd, TCSAFLUSH, &held.saved);
}

// Installed with SA_RESETHAND: the disposition is back to the default when
// this runs, and the signal raised again is delivered on return.
extern "C" void onFatalSignal(int signal) {
    const int savedErrno = errno;
    if (holding.load()) {
        restoreFromHandler();
    }
    raise(signal);
    errno = savedErrno;
}

extern "C" void onStop(int) { stopRequested.store(true); }
extern "C" void onContinue(int) { continued.store(true); }

void take(int signal, void (*handler)(int), unsigned flags, bool onlyOverDefault) {
    Saved& entry = previous[previousCount++];
    entry.signal = signal;
    entry.replaced = false;
    sigaction(signal, nullptr, &entry.action);
    const bool isDefault =
        (entry.action.sa_flags & SA_SIGINFO) == 0 && entry.action.sa_handler == SIG_DFL;
    const bool isIgnored =
        (entry.action.sa_flags & SA_SIGINFO) == 0 && entry.action.sa_handler == SIG_IGN;
    if (isIgnored || (onlyOverDefault && !isDefault)) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND is the sign bit of the int field.
    action.sa_flags = static_cast<int>(flags);
    sigaction(signal, &action, nullptr);
    entry.replaced = true;
}

} // namespace

void install(int fd, const termios& saved, std::string_view leaveScreen) {
    held = Held{fd, saved, leaveScreen};
    holding.store(true);
    stopRequested.store(false);
    continued.store(false);
    previousCount = 0;
    for (const int signal : fatalSignals) {
        take(signal, onFatalSignal, SA_RESETHAND, true);
    }
    // An ignored SIGTSTP (a parent that wants no stops) stays ignored.
    take(SIGTSTP, onStop, SA_RESTART, false);
    take(SIGCONT, onContinue, SA_RESTART, false);
}

void uninstall() {
    for (std::size_t i = 0; i < previousCount; ++i) {
        if (previous[i].replaced) {
            sigaction(previous[i].signal, &previous[i].action, nullptr);
        }
    }
    previousCount = 0;
    holding.store(false);
}

void setHolding(bool value) { holding.store(value); }

bool takeStopRequest() { return stopRequested.exchange(false); }
bool takeContinued() { return continued.exchange(false); }

namespace {

// Sends SIGTSTP with its default action in force, and the handler back
// after.
void stopWithDefault(bool wholeJob) {
    struct sigaction ours {};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTSTP, &byDefault, &ours);
    if (wholeJob) {
        kill(0, SIGTSTP);
    } else {
        raise(SIGTSTP);
    }
    sigaction(SIGTSTP, &ours, nullptr);
}

} // namespace

void stopHere() { stopWithDefault(false); }
void stopJob() { stopWithDefault(true); }

} // namespace terminalSignals
