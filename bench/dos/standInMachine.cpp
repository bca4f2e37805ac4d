// The machine of frame-cost-i386: the operations of platform/pc.h as a
// static i386 Linux program with no devices can give them. Ports read 0xFF
// and writes go nowhere, so the player finds no OPL2 and the port time of
// a real music tick is not counted; FRAMECST.EXE measures that on the
// machine. The copy to video memory is the DOS machine's string move, into
// memory of its own.
#include "platform/pc.h"
#include "platform/ports.h"

namespace {

constexpr u8 noDevice = 0xFF;

alignas(4) u8 videoMemory[vga::videoMemoryBytes];

} // namespace

namespace pc {

u8 inPort(u16) { return noDevice; }
void outPort(u16, u8) {}
void biosSetVideoMode(u8) {}

void copyToVideoMemory(const u8* source, u16 dwordCount) {
    u8* to = videoMemory;
    u32 count = dwordCount;
    asm volatile("rep movsl" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
}

InterruptHandler dosGetInterruptVector(u8) { return nullptr; }
void dosSetInterruptVector(u8, InterruptHandler) {}
void disableInterrupts() {}
void enableInterrupts() {}
void dosPrint(const char*) {}
void dosTerminate(u8) {}

} // namespace pc
