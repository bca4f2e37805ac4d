#include "opl2/timers.h"

namespace opl2 {

namespace {

constexpr std::uint8_t timer1PresetReg = 0x02;
constexpr std::uint8_t timer2PresetReg = 0x03;
constexpr std::uint8_t timerControlReg = 0x04;
constexpr std::uint8_t irqResetBit = 0x80;
constexpr std::array<std::uint8_t, 2> maskBits{0x40, 0x20};
constexpr std::array<std::uint8_t, 2> startBits{0x01, 0x02};
constexpr std::array<std::uint8_t, 2> flagBits{0x40, 0x20};
constexpr std::uint8_t irqBit = 0x80;

} // namespace

// A masked timer's overflow never sets its flag, and the mask only changes
// with a write, so between writes the flag is a plain function of time.
bool Timers::Timer::flagAt(std::uint64_t sample) const {
    return !masked && (flag || (running && nextOverflow <= sample));
}

void Timers::Timer::catchUp(std::uint64_t sample) {
    if (!running || nextOverflow > sample) {
        return;
    }
    flag = flag || !masked;
    // Every overflow reloads the preset, so those after the first come a
    // whole period apart.
    const std::uint64_t step = period();
    nextOverflow += ((sample - nextOverflow) / step + 1) * step;
}

void Timers::write(std::uint8_t reg, std::uint8_t value, std::uint64_t sample) {
    for (Timer& timer : timers_) {
        timer.catchUp(sample);
    }
    if (reg == timer1PresetReg || reg == timer2PresetReg) {
        // A new preset counts from the next reload on.
        timers_[reg - timer1PresetReg].preset = value;
        return;
    }
    if (reg != timerControlReg) {
        return;
    }
    if ((value & irqResetBit) != 0) {
        for (Timer& timer : timers_) {
            timer.flag = false;
        }
        return;
    }
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer& timer = timers_[i];
        timer.masked = (value & maskBits[i]) != 0;
        const bool start = (value & startBits[i]) != 0;
        if (start && !timer.running) {
            timer.nextOverflow = sample + timer.period();
        }
        timer.running = start;
    }
}

std::uint8_t Timers::status(std::uint64_t sample) const {
    std::uint8_t status = lowStatusBits;
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].flagAt(sample)) {
            status = static_cast<std::uint8_t>(status | flagBits[i] | irqBit);
        }
    }
    return status;
}

} // namespace opl2
