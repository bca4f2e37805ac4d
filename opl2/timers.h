// The chip's two interval timers and its status byte, counted in native
// samples. The chip model proper never sees time; whoever owns the clock
// (the emulated PC's port adapter) hands each write of registers 2, 3 and 4
// its sample number and asks for the status at the sample of each read.
#pragma once

#include <array>
#include <cstdint>

namespace opl2 {

class Timers {
public:
    static constexpr std::uint8_t lowStatusBits = 0x06; // what an OPL2 reads with no flag set

    // Registers other than 2, 3 and 4 are ignored. `sample` may not go back.
    void write(std::uint8_t address, std::uint8_t value, std::uint64_t sample);
    std::uint8_t status(std::uint64_t sample) const;

private:
    struct Timer {
        std::uint32_t samplesPerCount; // 4 for timer 1 (80 us), 16 for timer 2 (320 us)
        std::uint8_t preset = 0;
        bool running = false;
        bool masked = false;
        bool flag = false;
        std::uint64_t nextOverflow = 0; // sample of the next overflow while running

        std::uint64_t period() const { return (256u - preset) * std::uint64_t{samplesPerCount}; }
        bool flagAt(std::uint64_t sample) const;
        void catchUp(std::uint64_t sample);
    };

    std::array<Timer, 2> timers_{Timer{4}, Timer{16}};
};

} // namespace opl2
