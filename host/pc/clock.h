// The emulated PC's one clock. Time is an integer count of units chosen so
// that the two rates the show lives by are both whole: a display frame
// (exactly 1/70 s) is 1,193,182 units and a tick of the PIT's 1,193,182 Hz
// input clock is 70 units. Other rates (the OPL2's samples, audio output)
// are derived from it with exact integer arithmetic, never floating point.
#pragma once

#include <cstdint>

using ClockUnits = std::uint64_t;

namespace virtualTime {

inline constexpr ClockUnits framesPerSecond = 70;
inline constexpr ClockUnits pitTickUnits = framesPerSecond;
inline constexpr ClockUnits frameUnits = 1'193'182; // the PIT's input clock in Hz
inline constexpr ClockUnits unitsPerSecond = frameUnits * framesPerSecond;

// An ISA port access takes about as long as one PIT tick (0.84 us). Charging
// it keeps busy-waits that poll a port, such as the OPL2's write delays and
// its timer detection, honest in virtual time.
inline constexpr ClockUnits portAccessUnits = pitTickUnits;

// The vertical retrace: the last 2 of the 449 lines of each 70 Hz frame.
inline constexpr ClockUnits linesPerFrame = 449;
inline constexpr ClockUnits retraceLines = 2;
inline constexpr ClockUnits retraceUnits = frameUnits * retraceLines / linesPerFrame;

// Converts a time to a count of events of a rate (samples, say), floored.
constexpr std::uint64_t unitsToCount(ClockUnits time, std::uint64_t rateHz) {
    // Whole seconds and the rest apart, so the product cannot overflow.
    return time / unitsPerSecond * rateHz + time % unitsPerSecond * rateHz / unitsPerSecond;
}

} // namespace virtualTime
