// The terminal, when no window can be opened: the picture as half-block
// cells on the alternate screen, Esc read in raw mode, and the terminal
// as it was on every way out (the presenter is destroyed before the exit
// message is printed), while the process is stopped (Ctrl+Z) and on a
// fatal signal. A terminal that hangs up ends the show.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "host/window/presenter.h"
#include "host/window/showRunner.h"
#include "host/window/terminal/terminalPicture.h"
#include "host/window/terminal/terminalSignals.h"
#include "platform/ports.h"

namespace {

constexpr char enterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr char leaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char clearScreen[] = "\x1b[0m\x1b[2J";
constexpr std::uint8_t escapeByte = 0x1B;
// A terminal redraw is a few hundred kilobytes of text; every other frame
// is as often as a terminal keeps up with.
constexpr std::uint64_t shortestRedrawNs = 28'000'000;
constexpr int longestInputWaitMs = 10;
constexpr std::uint64_t nanosecondsPerMillisecond = 1'000'000;

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

struct TerminalPresenter::Tty {
    int fd = -1;
    termios saved{};
    termios raw{};
    // Raw mode and the alternate screen are in force; false while the show
    // runs in the background, and after a hang-up.
    bool holding = false;
    // Continued in the background (bg): a later fg of a running job sends
    // no signal, so the loop looks for the foreground itself.
    bool inBackground = false;
    // The terminal hung up: the show ends as if asked to quit.
    bool gone = false;

    void take() {
        tcsetattr(fd, TCSAFLUSH, &raw);
        writeAll(fd, enterScreen);
        setHolding(true);
    }
    void giveBack() {
        if (holding) {
            writeAll(fd, leaveScreen);
            tcsetattr(fd, TCSAFLUSH, &saved);
            setHolding(false);
        }
    }
    void hungUp() {
        gone = true;
        setHolding(false);
    }
    // After a continue, and while in the background: the terminal is ours
    // again only in the foreground; a background process that wrote to it
    // would draw over the shell. A hung-up terminal has no foreground at
    // all (a hang-up sends a continue too).
    void takeIfForeground() {
        const pid_t foreground = tcgetpgrp(fd);
        if (foreground < 0) {
            hungUp();
            return;
        }
        inBackground = foreground != getpgrp();
        if (inBackground) {
            giveBack();
        } else {
            take();
        }
    }
    void setHolding(bool value) {
        holding = value;
        terminalSignals::setHolding(value);
    }

    ~Tty() {
        terminalSignals::uninstall();
        giveBack();
        ::close(fd);
    }
};

std::unique_ptr<TerminalPresenter> TerminalPresenter::open(std::string& error) {
    // The controlling terminal, not standard output, which carries the
    // exit message and may be redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = "no terminal";
        return nullptr;
    }
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        error = "no terminal";
        return nullptr;
    }
    auto tty = std::make_unique<Tty>();
    tty->fd = fd;
    tty->saved = saved;
    tty->raw = saved;
    // Keys one by one, unechoed; Ctrl+C and Ctrl+\ still raise their
    // signals. The suspend key (Ctrl+Z) is read as a key instead: the
    // terminal is given back before anything of the job stops, so the
    // shell never sees it raw.
    tty->raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tty->raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    tty->raw.c_cc[VMIN] = 0;
    tty->raw.c_cc[VTIME] = 0;
    tty->raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    terminalSignals::install(fd, saved, leaveScreen);
    tty->take();
    return std::unique_ptr<TerminalPresenter>(new TerminalPresenter(std::move(tty)));
}

TerminalPresenter::TerminalPresenter(std::unique_ptr<Tty> tty) : tty_(std::move(tty)) {}
TerminalPresenter::~TerminalPresenter() = default;

void TerminalPresenter::run(PresenterContext& context) {
    FinishedFrame frame;
    std::string text;
    CellArea lastArea{0, 0, 0, 0};
    std::uint64_t lastDrawNs = 0;
    constexpr std::uint8_t escPressed[] = {keyboard::escMakeCode,
                                           keyboard::escMakeCode | keyboard::breakBit};

    while (!context.runner.finished()) {
        if (context.quitSignalled.load() || tty_->gone) {
            context.runner.requestQuit();
        }
        // A stop from outside (kill -TSTP) gives the terminal back before
        // the process stops. Every continue (fg) takes it again, and the
        // next frame is drawn whole on a cleared screen.
        if (terminalSignals::takeStopRequest()) {
            tty_->giveBack();
            terminalSignals::stopHere();
        }
        if (terminalSignals::takeContinued() || (tty_->inBackground && !tty_->gone)) {
            tty_->takeIfForeground();
            lastArea = CellArea{0, 0, 0, 0};
        }
        int waitMs = millisecondsUntilNextFrame(context.mailbox, context.clock, frame.number,
                                                longestInputWaitMs);
        const std::uint64_t sinceDrawNs = showClock::monotonicNanoseconds() - lastDrawNs;
        if (sinceDrawNs < shortestRedrawNs) {
            waitMs = std::max(
                waitMs,
                static_cast<int>((shortestRedrawNs - sinceDrawNs) / nanosecondsPerMillisecond) + 1);
        }
        // Not holding the terminal, poll only waits: a read in the
        // background would stop the process, and a hung-up terminal reads
        // as ready for ever.
        pollfd input{tty_->holding ? tty_->fd : -1, POLLIN, 0};
        if (::poll(&input, 1, waitMs) > 0) {
            std::uint8_t bytes[64];
            const ssize_t n = (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0
                                  ? 0
                                  : ::read(tty_->fd, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                tty_->hungUp();
                continue;
            }
            // A lone escape byte is the Esc key; one followed by more in the
            // same read starts the sequence of some other key.
            bool suspend = false;
            for (ssize_t i = 0; i < n; ++i) {
                const bool sequence = i + 1 < n && (bytes[i + 1] == '[' || bytes[i + 1] == 'O');
                if (bytes[i] == escapeByte && !sequence) {
                    context.runner.pressKeys(escPressed);
                }
                suspend = suspend || (tty_->saved.c_cc[VSUSP] != _POSIX_VDISABLE &&
                                      bytes[i] == tty_->saved.c_cc[VSUSP]);
            }
            if (suspend) {
                tty_->giveBack();
                terminalSignals::stopJob();
            }
        }
        const std::uint64_t nowNs = showClock::monotonicNanoseconds();
        if (!tty_->holding || nowNs - lastDrawNs < shortestRedrawNs ||
            !context.mailbox.takeDue(context.clock.now(), frame.number, frame)) {
            continue;
        }
        winsize size{};
        if (ioctl(tty_->fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
            size.ws_col = 80;
            size.ws_row = 24;
        }
        const CellArea area = terminalArea(size.ws_col, size.ws_row);
        if (!(area == lastArea)) {
            writeAll(tty_->fd, clearScreen);
            lastArea = area;
        }
        drawTerminalPicture(frame.pixels, frame.dac, area, text);
        writeAll(tty_->fd, text);
        lastDrawNs = nowNs;
        context.stats.presented(nowNs);
    }
}
