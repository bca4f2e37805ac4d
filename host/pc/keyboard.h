// The keyboard controller's data port (0x60) as a queue of scan codes:
// each read returns the oldest code not yet read, or, with none waiting,
// the last code read again, as the real port keeps its last byte. So a
// quick tap of Esc between two reads of a frame loop is not lost.
#pragma once

#include <cstdint>
#include <deque>

class Keyboard {
public:
    void press(std::uint8_t scanCode) { waiting_.push_back(scanCode); }
    std::uint8_t readData();

private:
    std::deque<std::uint8_t> waiting_;
    std::uint8_t last_ = 0;
};
