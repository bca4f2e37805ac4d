#include "host/window/sdl/refreshRate.h"

#include <numeric>

#include "host/pc/clock.h"

namespace {

constexpr int showHz = static_cast<int>(virtualTime::framesPerSecond);

bool showsEveryFrameEvenly(int refreshHz) { return refreshHz > 0 && refreshHz % showHz == 0; }

} // namespace

std::optional<std::size_t> showRateMode(std::span<const DisplayModeOffer> modes,
                                        const DisplayModeOffer& desktop) {
    const int desktopWidth = desktop.width;
    const int desktopHeight = desktop.height;
    std::optional<std::size_t> best;
    if (showsEveryFrameEvenly(desktop.refreshHz)) {
        return best;
    }
    auto better = [&](const DisplayModeOffer& mode, const DisplayModeOffer& than) {
        const bool atDesktop = mode.width == desktopWidth && mode.height == desktopHeight;
        const bool thanAtDesktop = than.width == desktopWidth && than.height == desktopHeight;
        if (atDesktop != thanAtDesktop) {
            return atDesktop;
        }
        const long area = static_cast<long>(mode.width) * mode.height;
        const long thanArea = static_cast<long>(than.width) * than.height;
        if (area != thanArea) {
            return area > thanArea;
        }
        return mode.refreshHz < than.refreshHz;
    };
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (showsEveryFrameEvenly(modes[i].refreshHz) &&
            (!best || better(modes[i], modes[*best]))) {
            best = i;
        }
    }
    return best;
}

std::string refreshLine(int refreshHz, bool assumed, bool inStep) {
    std::string line =
        "DISPLAY: " + std::to_string(refreshHz) + " HZ" + (assumed ? " (TAKEN)" : "");
    if (!inStep) {
        return line + ", EACH FRAME AS DUE";
    }
    if (refreshHz < showHz) {
        // Of every `showHz` frames, `showHz - refreshHz` go unseen; in
        // lowest terms, one in 7 at 60 Hz.
        const int dropped = showHz - refreshHz;
        const int common = std::gcd(dropped, showHz);
        return line + ", " + std::to_string(dropped / common) + " FRAME" +
               (dropped / common == 1 ? "" : "S") + " IN " + std::to_string(showHz / common) +
               " DROPPED";
    }
    if (refreshHz == showHz) {
        return line + ", EVERY FRAME ONCE";
    }
    const int fewest = refreshHz / showHz;
    if (refreshHz % showHz == 0) {
        return line + ", EVERY FRAME HELD " + std::to_string(fewest);
    }
    return line + ", FRAMES HELD " + std::to_string(fewest) + " OR " + std::to_string(fewest + 1);
}
