// The terminal, when no window can be opened: the picture as half-block
// cells on the alternate screen, Esc read in raw mode, and the terminal
// as it was on every way out (the presenter is destroyed before the exit
// message is printed).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "host/window/presenter.h"
#include "host/window/terminalPicture.h"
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

    ~Tty() {
        writeAll(fd, leaveScreen);
        tcsetattr(fd, TCSAFLUSH, &saved);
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
    termios raw = saved;
    // Keys one by one, unechoed; Ctrl+C still raises SIGINT.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSAFLUSH, &raw);
    writeAll(fd, enterScreen);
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
        if (context.quitSignalled.load()) {
            context.runner.requestQuit();
        }
        int waitMs = millisecondsUntilNextFrame(context.mailbox, context.clock, frame.number,
                                                longestInputWaitMs);
        const std::uint64_t sinceDrawNs = showClock::monotonicNanoseconds() - lastDrawNs;
        if (sinceDrawNs < shortestRedrawNs) {
            waitMs = std::max(waitMs, static_cast<int>((shortestRedrawNs - sinceDrawNs) / nanosecondsPerMillisecond) + 1);
        }
        pollfd input{tty_->fd, POLLIN, 0};
        if (::poll(&input, 1, waitMs) > 0 && (input.revents & POLLIN) != 0) {
            std::uint8_t bytes[64];
            const ssize_t n = ::read(tty_->fd, bytes, sizeof bytes);
            // A lone escape byte is the Esc key; one followed by more in the
            // same read starts the sequence of some other key.
            for (ssize_t i = 0; i < n; ++i) {
                const bool sequence = i + 1 < n && (bytes[i + 1] == '[' || bytes[i + 1] == 'O');
                if (bytes[i] == escapeByte && !sequence) {
                    context.runner.pressKeys(escPressed);
                }
            }
        }
        const std::uint64_t nowNs = showClock::monotonicNanoseconds();
        if (nowNs - lastDrawNs < shortestRedrawNs ||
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
