/*
 * Gives the status timers and the log the same time for each data write, so both place it at one
 * chip sample.
 */
#include "host/pc/oplPort.h"

void OplPort::writeData(std::uint8_t value, ClockUnits time) {
    timers_.write(index_, value, oplSampleAt(time));
    writes_.push_back({time, index_, value});
}
