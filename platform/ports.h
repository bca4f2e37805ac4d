// The PC's port numbers, BIOS modes, interrupt vectors and status bits that
// the show uses, each named once. Both the show and the machine under it
// (emulated or real) read them from here.
#pragma once

#include "platform/types.h"

namespace vga {
inline constexpr u16 dacWriteIndexPort = 0x3C8;
inline constexpr u16 dacDataPort = 0x3C9;
inline constexpr u16 inputStatusPort = 0x3DA;
inline constexpr u8 retraceBit = 0x08;   // set while the vertical retrace lasts
inline constexpr u8 graphicsMode = 0x13; // 320 x 200, 256 colours, one byte per pixel
inline constexpr u8 textMode = 0x03;     // 80 x 25 colour text
inline constexpr u16 screenWidth = 320;
inline constexpr u16 screenHeight = 200;
inline constexpr u16 videoMemoryBytes = 64000;
inline constexpr u16 dacEntries = 256;
inline constexpr u8 dacValueMask = 0x3F; // the DAC keeps six bits per colour
} // namespace vga

namespace keyboard {
inline constexpr u16 dataPort = 0x60;
inline constexpr u8 escMakeCode = 0x01;
inline constexpr u8 breakBit = 0x80; // set in the code of a key's release
} // namespace keyboard

namespace pit {
inline constexpr u16 channel0DataPort = 0x40; // low byte, then high byte
inline constexpr u32 inputClockHz = 1193182;
} // namespace pit

namespace pic {
inline constexpr u16 commandPort = 0x20;
inline constexpr u8 endOfInterrupt = 0x20; // non-specific EOI
} // namespace pic

namespace interrupts {
inline constexpr u8 timerVector = 0x08; // IRQ 0
} // namespace interrupts

namespace opl {
inline constexpr u16 indexStatusPort = 0x388; // write: register index; read: status
inline constexpr u16 dataPort = 0x389;
} // namespace opl
