// The OPL2's two ports: 0x388 (write: register index; read: status) and
// 0x389 (write: the value for the register last indexed). Every register
// write is stamped with the clock, so sound can be rendered from the log
// exactly and deterministically (host/audio/soundRender.h).
//
// The status byte is answered at the moment of the read: the chip's timers
// are decoded from the same writes and counted in chip samples from the
// sample of their start, the sample a write's stamp falls in.
#pragma once

#include <cstdint>
#include <vector>

#include "host/pc/clock.h"
#include "opl2/registers.h"
#include "opl2/timers.h"

struct StampedOplWrite {
    ClockUnits time;
    std::uint8_t reg;
    std::uint8_t value;

    bool operator==(const StampedOplWrite&) const = default;
};

// The chip sample (counted from the machine's start) that a time falls in.
constexpr std::uint64_t oplSampleAt(ClockUnits time) {
    return virtualTime::unitsToCount(time, opl2::nativeRateHz);
}

class OplPort {
public:
    void writeIndex(std::uint8_t index) { index_ = index; }
    void writeData(std::uint8_t value, ClockUnits time);
    std::uint8_t readStatus(ClockUnits now) const { return timers_.status(oplSampleAt(now)); }

    // The stamped writes since the last clearWrites; the caller keeps or
    // drops them. Clearing keeps the log's storage, so the frame loop does
    // not allocate once the log has grown to a frame's worth.
    const std::vector<StampedOplWrite>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }

private:
    std::uint8_t index_ = 0;
    opl2::Timers timers_;
    std::vector<StampedOplWrite> writes_;
};
