// A log of the emulated machine's port accesses and service calls, in the
// order the program made them, with the clock at each. Tests turn it on to
// check what the show did to the machine, not what its code says.
#pragma once

#include <cstdint>

#include "host/pc/clock.h"

enum class MachineEventKind : std::uint8_t {
    portRead,          // port, value read
    portWrite,         // port, value written
    setVideoMode,      // value: the mode
    copyToVideoMemory, // value: 32-bit words moved
    getVector,         // value: the vector
    setVector,         // value: the vector
    disableInterrupts,
    enableInterrupts,
    interrupt,    // value: the vector a hardware interrupt ran
    dosPrint,     // value: bytes printed
    dosTerminate, // value: the return code
};

struct MachineEvent {
    MachineEventKind kind;
    std::uint16_t port;
    std::uint32_t value;
    ClockUnits time;

    bool operator==(const MachineEvent&) const = default;
};
