// The OPL2's two ports: 0x388 (write: register index; read: status) and
// 0x389 (write: the value for the register last indexed). Every register
// write is stamped with the clock, so sound can be rendered from the log
// exactly and deterministically.
//
// For now the chip behind the ports is a register file that answers the
// status port as a present OPL2 with its timers idle does (0x06).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/pc/clock.h"

struct StampedOplWrite {
    ClockUnits time;
    std::uint8_t reg;
    std::uint8_t value;

    bool operator==(const StampedOplWrite&) const = default;
};

class OplPort {
public:
    static constexpr std::uint8_t idleStatus = 0x06; // the OPL2's low status bits

    void writeIndex(std::uint8_t index) { index_ = index; }
    void writeData(std::uint8_t value, ClockUnits time);
    std::uint8_t readStatus() const { return idleStatus; }

    std::uint8_t reg(std::uint8_t index) const { return registers_[index]; }

    // The stamped writes since the last takeWrites; the caller keeps or
    // drops them. Clearing keeps the log's storage, so the frame loop does
    // not allocate once the log has grown to a frame's worth.
    const std::vector<StampedOplWrite>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }

private:
    std::uint8_t index_ = 0;
    std::array<std::uint8_t, 256> registers_{};
    std::vector<StampedOplWrite> writes_;
};
