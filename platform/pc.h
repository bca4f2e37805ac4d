// The machine under the show: every PC hardware and DOS service the show
// uses, declared once. The show reaches the machine only through these
// functions. Which implementation is linked is a build choice: the Linux
// build links the emulated PC (host/pc), a DOS build links real port
// instructions and BIOS/DOS calls. No virtual call sits in between.
#pragma once

#include "platform/types.h"

namespace pc {

// One I/O port access. A port that nothing answers reads 0xFF.
u8 inPort(u16 port);
void outPort(u16 port, u8 value);

// BIOS video service, function 0x00: set the video mode.
void biosSetVideoMode(u8 mode);

// Copies dwordCount 32-bit words from source to video memory at
// 0xA000:0x0000, offset for offset. source is 4-byte aligned.
void copyToVideoMemory(const u8* source, u16 dwordCount);

// A plain function the machine calls on a hardware interrupt, with
// interrupts disabled. Saving the registers and returning from the
// interrupt are the machine's part.
using InterruptHandler = void (*)();

// DOS functions 0x35 and 0x25: read and replace an interrupt vector.
InterruptHandler dosGetInterruptVector(u8 vector);
void dosSetInterruptVector(u8 vector, InterruptHandler handler);

// The processor's interrupt flag (cli / sti).
void disableInterrupts();
void enableInterrupts();

// DOS function 0x09: prints the bytes of text up to, not including, the
// first "$" at the cursor on standard output.
void dosPrint(const char* text);

// DOS function 0x4C: ends the program with returnCode. On DOS it never
// returns; the emulated PC marks the program ended and returns, and the
// caller then returns straight to its host.
void dosTerminate(u8 returnCode);

} // namespace pc
