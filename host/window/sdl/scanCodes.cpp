#include "host/window/sdl/scanCodes.h"

#include <array>

#include "platform/ports.h"

namespace {

constexpr std::uint8_t extendedPrefix = 0xE0;
constexpr std::uint8_t none = 0;

struct PcKey {
    std::uint8_t code = none;
    bool extended = false;
};

// USB HID usage (keyboard page) -> set 1 make code.
constexpr std::array<PcKey, 232> pcKeys = [] {
    std::array<PcKey, 232> keys{};
    auto set = [&keys](std::uint16_t usage, std::uint8_t code, bool extended = false) {
        keys[usage] = {code, extended};
    };
    // Letters A..Z, in HID order.
    constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (std::uint16_t i = 0; i < 26; ++i) {
        set(static_cast<std::uint16_t>(0x04 + i), letters[i]);
    }
    // Digits 1..9, 0, then Enter, Esc, Backspace, Tab, Space, - = [ ] \ .
    for (std::uint16_t i = 0; i < 10; ++i) {
        set(static_cast<std::uint16_t>(0x1E + i), static_cast<std::uint8_t>(0x02 + i));
    }
    // clang-format off: a table, one key a line
    set(0x28, 0x1C);
    set(0x29, keyboard::escMakeCode);
    set(0x2A, 0x0E);
    set(0x2B, 0x0F);
    set(0x2C, 0x39);
    set(0x2D, 0x0C);
    set(0x2E, 0x0D);
    set(0x2F, 0x1A);
    set(0x30, 0x1B);
    set(0x31, 0x2B);
    set(0x33, 0x27);                         // ;
    set(0x34, 0x28);                         // '
    set(0x35, 0x29);                         // `
    set(0x36, 0x33);                         // ,
    set(0x37, 0x34);                         // .
    set(0x38, 0x35);                         // /
    set(0x39, 0x3A);                         // Caps Lock
    for (std::uint16_t i = 0; i < 10; ++i) { // F1..F10
        set(static_cast<std::uint16_t>(0x3A + i), static_cast<std::uint8_t>(0x3B + i));
    }
    set(0x44, 0x57);       // F11
    set(0x45, 0x58);       // F12
    set(0x47, 0x46);       // Scroll Lock
    set(0x49, 0x52, true); // Insert
    set(0x4A, 0x47, true); // Home
    set(0x4B, 0x49, true); // Page Up
    set(0x4C, 0x53, true); // Delete
    set(0x4D, 0x4F, true); // End
    set(0x4E, 0x51, true); // Page Down
    set(0x4F, 0x4D, true); // Right
    set(0x50, 0x4B, true); // Left
    set(0x51, 0x50, true); // Down
    set(0x52, 0x48, true); // Up
    set(0x53, 0x45);       // Num Lock
    set(0x54, 0x35, true); // keypad /
    set(0x55, 0x37);       // keypad *
    set(0x56, 0x4A);       // keypad -
    set(0x57, 0x4E);       // keypad +
    set(0x58, 0x1C, true); // keypad Enter
    constexpr std::uint8_t keypad[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                         0x4D, 0x47, 0x48, 0x49, 0x52};
    for (std::uint16_t i = 0; i < 10; ++i) { // keypad 1..9, 0
        set(static_cast<std::uint16_t>(0x59 + i), keypad[i]);
    }
    set(0x63, 0x53);       // keypad .
    set(0xE0, 0x1D);       // Left Ctrl
    set(0xE1, 0x2A);       // Left Shift
    set(0xE2, 0x38);       // Left Alt
    set(0xE4, 0x1D, true); // Right Ctrl
    set(0xE5, 0x36);       // Right Shift
    set(0xE6, 0x38, true); // Right Alt
    // clang-format on
    return keys;
}();

} // namespace

void appendScanCodes(std::uint16_t hidUsage, bool pressed, std::vector<std::uint8_t>& out) {
    if (hidUsage >= pcKeys.size() || pcKeys[hidUsage].code == none) {
        return;
    }
    const PcKey key = pcKeys[hidUsage];
    if (key.extended) {
        out.push_back(extendedPrefix);
    }
    out.push_back(pressed ? key.code : static_cast<std::uint8_t>(key.code | keyboard::breakBit));
}
