#include "opl2/timers.h"

#include "opl2/registers.h"

namespace opl2 {

namespace {

constexpr std::array<std::uint8_t, 2> maskBits{bit::maskTimer1, bit::maskTimer2};
constexpr std::array<std::uint8_t, 2> startBits{bit::startTimer1, bit::startTimer2};
constexpr std::array<std::uint8_t, 2> flagBits{bit::timer1Flag, bit::timer2Flag};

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

void Timers::write(std::uint8_t address, std::uint8_t value, std::uint64_t sample) {
    for (Timer& timer : timers_) {
        timer.catchUp(sample);
    }
    if (address == reg::timer1Preset || address == reg::timer2Preset) {
        // A new preset counts from the next reload on.
        timers_[address - reg::timer1Preset].preset = value;
        return;
    }
    if (address != reg::timerControl) {
        return;
    }
    if ((value & bit::irqReset) != 0) {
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
            status = static_cast<std::uint8_t>(status | flagBits[i] | bit::irqFlag);
        }
    }
    return status;
}

} // namespace opl2
