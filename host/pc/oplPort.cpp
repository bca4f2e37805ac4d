#include "host/pc/oplPort.h"

void OplPort::writeData(std::uint8_t value, ClockUnits time) {
    registers_[index_] = value;
    writes_.push_back({time, index_, value});
}
