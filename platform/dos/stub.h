// What the assembly stub (stub.S) gives the C++ side of the DOS program,
// and what it calls there.
#pragma once

#include "platform/types.h"

namespace dos {

// The registers a BIOS or DOS service takes and gives back. The stub
// copies this block to and from the real-mode registers; its layout is
// the stub's.
struct RealModeRegisters {
    u32 eax, ebx, ecx, edx, esi, edi, ebp;
    u16 ds, es;
    u16 flags;
    u16 unused;
};
static_assert(sizeof(RealModeRegisters) == 36, "the stub copies nine dwords");

} // namespace dos

extern "C" {

// The linear address of the image's first byte (load segment x 16). Every
// segment starts there, so linear address L is the pointer L - imageBase.
extern u32 imageBase;

// The interrupt flag that BIOS and DOS services run with; 1 when on.
extern u8 interruptsInRealMode;

// Runs the real-mode handler of vector as the instruction int would, with
// interrupts on only if interruptsInRealMode says so, and writes back the
// registers and flags it returns with.
void realModeInterrupt(u32 vector, dos::RealModeRegisters* registers);

// Points the protected-mode IDT's entry for vector at entry.
void setInterruptGate(u32 vector, void (*entry)());

// Entries for the IDT: IRQ 0 calling timerInterrupt(), a bare return for
// a spurious IRQ 7, and one per processor exception calling cpuException().
void timerInterruptEntry();
void ignoredInterruptEntry();
extern void (*const exceptionEntries[32])();

// Called by the stub.
[[noreturn]] void dosMain();
void timerInterrupt();
[[noreturn]] void cpuException(u32 vector);

} // extern "C"
