// Channel 0 of the 8253/8254 timer, in the mode the BIOS leaves it: the
// divisor is loaded through port 0x40, low byte then high byte, and IRQ 0
// fires once per divisor ticks of the 1,193,182 Hz input clock (a divisor
// of 0 counts 65536). The command port 0x43 is not modelled; nothing of the
// show writes it.
#pragma once

#include <cstdint>

#include "host/pc/clock.h"

class Pit {
public:
    // One byte to port 0x40 at `time`. The second byte of a pair completes
    // the divisor, and the count restarts from it.
    void writeChannel0(std::uint8_t value, ClockUnits time);

    std::uint16_t divisor() const { return divisor_; }
    ClockUnits periodUnits() const;

    // When IRQ 0 next fires, and moving that on by one period once it has.
    ClockUnits nextFire() const { return nextFire_; }
    void fired() { nextFire_ += periodUnits(); }

private:
    std::uint16_t divisor_ = 0; // as the BIOS sets it: 65536, 18.2 Hz
    std::uint8_t lowByte_ = 0;
    bool lowByteWritten_ = false;
    ClockUnits nextFire_ = 65536 * virtualTime::pitTickUnits;
};
