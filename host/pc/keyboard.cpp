#include "host/pc/keyboard.h"

std::uint8_t Keyboard::readData() {
    if (!waiting_.empty()) {
        last_ = waiting_.front();
        waiting_.pop_front();
    }
    return last_;
}
