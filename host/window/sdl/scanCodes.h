// Host keys as the PC keyboard controller reports them: scan code set 1,
// the make code on a press and the make code with bit 7 set on a release;
// the keys that the PC/AT's enhanced keyboard added send 0xE0 first. Keys
// are named by their USB HID usage, the layout-independent position that
// SDL's scancodes also use, so this table needs no SDL header.
#pragma once

#include <cstdint>
#include <vector>

// Appends the bytes for one press or release; a key the PC keyboard lacks
// appends nothing.
void appendScanCodes(std::uint16_t hidUsage, bool pressed, std::vector<std::uint8_t>& out);
