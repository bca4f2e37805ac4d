// The VGA as the show uses it: the mode, the DAC's write index and data
// ports, the input status register's retrace bit and the 64000 bytes of
// video memory at 0xA000:0x0000.
//
//   0x3C8 write  DAC write index: the entry the next triple goes to
//   0x3C9 write  DAC data: red, green, blue in turn; the index advances
//                after each triple. Only the low 6 bits of each byte count.
//   0x3DA read   input status: bit 3 set while the vertical retrace lasts
#pragma once

#include <array>
#include <cstdint>

#include "host/pc/clock.h"
#include "platform/ports.h"

class Vga {
public:
    using Dac = std::array<std::uint8_t, vga::dacEntries * 3>; // 6-bit values
    using VideoMemory = std::array<std::uint8_t, vga::videoMemoryBytes>;

    void setMode(std::uint8_t mode);
    std::uint8_t mode() const { return mode_; }

    void writeDacIndex(std::uint8_t index);
    void writeDacData(std::uint8_t value);
    const Dac& dac() const { return dac_; }

    VideoMemory& videoMemory() { return videoMemory_; }
    const VideoMemory& videoMemory() const { return videoMemory_; }

    // The retrace is a function of the clock: the last retraceUnits of
    // every frame period.
    static bool inRetrace(ClockUnits time);
    // The first time after `time` at which the retrace bit changes.
    static ClockUnits nextRetraceEdge(ClockUnits time);

    // The status bit the last read returned, which tells a polling loop
    // from a first look (see EmulatedPc::readInputStatus).
    bool lastRetraceSeen = false;

private:
    std::uint8_t mode_ = vga::textMode;
    std::uint8_t writeIndex_ = 0;
    std::uint8_t component_ = 0; // 0, 1, 2: red, green, blue of the current triple
    Dac dac_{};
    VideoMemory videoMemory_{};
};
