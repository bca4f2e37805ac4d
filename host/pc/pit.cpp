/*
 * Pairs up the divisor bytes and schedules the next IRQ 0 from the completed value.
 */
#include "host/pc/pit.h"

void Pit::writeChannel0(std::uint8_t value, ClockUnits time) {
    if (!lowByteWritten_) {
        lowByte_ = value;
        lowByteWritten_ = true;
        return;
    }
    lowByteWritten_ = false;
    // Bytes 0x34 then 0x12 give 0x1234; the next interrupt comes a full period after this second
    // byte.
    divisor_ = static_cast<std::uint16_t>(lowByte_ | (value << 8));
    nextFire_ = time + periodUnits();
}

ClockUnits Pit::periodUnits() const {
    const ClockUnits ticks = divisor_ == 0 ? 65536 : divisor_;
    return ticks * virtualTime::pitTickUnits;
}
