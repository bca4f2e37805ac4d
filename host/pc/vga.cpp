/*
 * Tracks the DAC's write position as an entry and a colour component, and works out the retrace
 * from the clock alone, by its remainder within a frame period.
 */
#include "host/pc/vga.h"

void Vga::setMode(std::uint8_t mode) {
    // The BIOS clears video memory on a mode set.
    mode_ = mode;
    videoMemory_.fill(0);
}

void Vga::writeDacIndex(std::uint8_t index) {
    writeIndex_ = index;
    component_ = 0;
}

void Vga::writeDacData(std::uint8_t value) {
    // The green of entry 2 lands at 2 * 3 + 1 = 7.
    dac_[static_cast<std::size_t>(writeIndex_) * 3 + component_] = value & vga::dacValueMask;
    if (++component_ == 3) {
        component_ = 0;
        ++writeIndex_; // wraps from 255 to 0 as the DAC's does
    }
}

bool Vga::inRetrace(ClockUnits time) {
    return time % virtualTime::frameUnits >= virtualTime::frameUnits - virtualTime::retraceUnits;
}

ClockUnits Vga::nextRetraceEdge(ClockUnits time) {
    const ClockUnits frameStart = time - time % virtualTime::frameUnits;
    const ClockUnits retraceStart =
        frameStart + virtualTime::frameUnits - virtualTime::retraceUnits;
    // Either result lies strictly after the given time, so a polling loop that advances to it
    // makes progress.
    return time < retraceStart ? retraceStart : frameStart + virtualTime::frameUnits;
}
