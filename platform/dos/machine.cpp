// The PC under the show on a real DOS machine: port instructions for the
// devices, and the BIOS and DOS services through the stub's gate to real
// mode. The program runs in 32-bit protected mode with flat segments based
// at the image's first byte (see stub.S).
#include "platform/dos/stub.h"
#include "platform/pc.h"
#include "platform/ports.h"

namespace {

constexpr u32 videoMemoryLinear = 0xA0000;

constexpr u8 biosVideoService = 0x10;
constexpr u8 dosService = 0x21;
constexpr u8 dosPrintFunction = 0x09;
constexpr u8 dosFlushKeyboardFunction = 0x0C;
constexpr u8 dosSetVectorFunction = 0x25;
constexpr u8 dosGetVectorFunction = 0x35;
constexpr u8 dosTerminateFunction = 0x4C;
constexpr u8 crashReturnCode = 0xFF;

constexpr u16 masterPicMaskPort = 0x21;
constexpr u16 slavePicMaskPort = 0xA1;
constexpr u8 allButTimerMasked = 0xFE;
constexpr u8 allMasked = 0xFF;
constexpr u8 spuriousInterruptVector = 0x0F; // IRQ 7 on the master PIC

u32 linearAddressOf(const void* pointer) { return imageBase + reinterpret_cast<u32>(pointer); }

// A real-mode segment and offset for an object of the image, which lies
// below 1 MB as the whole program does.
void pointRealModeDsDx(dos::RealModeRegisters& registers, const void* pointer) {
    u32 linear = linearAddressOf(pointer);
    registers.ds = static_cast<u16>(linear >> 4);
    registers.edx = linear & 0xF;
}

void callDos(u8 function, u8 al, dos::RealModeRegisters& registers) {
    registers.eax = (u32{function} << 8) | al;
    realModeInterrupt(dosService, &registers);
}

// Hooking the timer. The handler DOS has on vector 8 is real-mode code,
// and the program never takes an interrupt in real mode, so a hooked
// handler goes into the protected-mode IDT only; DOS's vector stays as it
// was, and a tick that arrives during a BIOS or DOS call still reaches
// DOS's handler. While a handler is hooked every other IRQ is masked: the
// IDT has no entries for them.
struct TimerHook {
    pc::InterruptHandler handler = nullptr;
    u16 dosVectorOffset = 0;
    u16 dosVectorSegment = 0;
    u8 savedMasterMask = 0;
    u8 savedSlaveMask = 0;
};
TimerHook timerHook;

// Stands for DOS's own timer handler, which the player reads before it
// hooks the timer and puts back when it stops. Being real-mode code, that
// handler is never called from here, so this function is only its name.
void dosTimerHandler() {}

void hookTimer(pc::InterruptHandler handler) {
    if (timerHook.handler == nullptr) {
        timerHook.savedMasterMask = pc::inPort(masterPicMaskPort);
        timerHook.savedSlaveMask = pc::inPort(slavePicMaskPort);
        pc::outPort(masterPicMaskPort, allButTimerMasked);
        pc::outPort(slavePicMaskPort, allMasked);
        setInterruptGate(spuriousInterruptVector, ignoredInterruptEntry);
    }
    timerHook.handler = handler;
    setInterruptGate(interrupts::timerVector, timerInterruptEntry);
}

void unhookTimer() {
    if (timerHook.handler == nullptr) {
        return;
    }
    setInterruptGate(interrupts::timerVector, exceptionEntries[interrupts::timerVector]);
    setInterruptGate(spuriousInterruptVector, exceptionEntries[spuriousInterruptVector]);
    pc::outPort(masterPicMaskPort, timerHook.savedMasterMask);
    pc::outPort(slavePicMaskPort, timerHook.savedSlaveMask);
    timerHook.handler = nullptr;
}

void restoreDosTimerVector() {
    unhookTimer();
    dos::RealModeRegisters registers{};
    registers.ds = timerHook.dosVectorSegment;
    registers.edx = timerHook.dosVectorOffset;
    callDos(dosSetVectorFunction, interrupts::timerVector, registers);
}

// "CPU exception 0xNN", DOS's line end, and the "$" that ends a print.
struct ExceptionMessage {
    char text[24] = "CPU exception 0x??\r\n$";
};

ExceptionMessage exceptionMessage(u32 vector) {
    constexpr char hexDigits[] = "0123456789ABCDEF";
    constexpr u8 firstDigit = 16;
    ExceptionMessage message;
    message.text[firstDigit] = hexDigits[(vector >> 4) & 0xF];
    message.text[firstDigit + 1] = hexDigits[vector & 0xF];
    return message;
}

} // namespace

namespace pc {

u8 inPort(u16 port) {
    u8 value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void outPort(u16 port, u8 value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }

void biosSetVideoMode(u8 mode) {
    dos::RealModeRegisters registers{};
    registers.eax = mode;
    realModeInterrupt(biosVideoService, &registers);
}

// Video memory's linear address as a pointer: the offset from the image's
// base wraps around the 4 GB segment.
void copyToVideoMemory(const u8* source, u16 dwordCount) {
    u32 destination = videoMemoryLinear - imageBase;
    u32 count = dwordCount;
    asm volatile("rep movsl" : "+S"(source), "+D"(destination), "+c"(count) : : "memory");
}

InterruptHandler dosGetInterruptVector(u8 vector) {
    dos::RealModeRegisters registers{};
    callDos(dosGetVectorFunction, vector, registers);
    if (vector != interrupts::timerVector) {
        return nullptr;
    }
    if (timerHook.handler != nullptr) {
        return timerHook.handler;
    }
    timerHook.dosVectorOffset = static_cast<u16>(registers.ebx);
    timerHook.dosVectorSegment = registers.es;
    return dosTimerHandler;
}

// Only the timer's vector can take a handler: IRQ 0 is the one interrupt
// the program lets through in protected mode.
void dosSetInterruptVector(u8 vector, InterruptHandler handler) {
    if (vector != interrupts::timerVector || handler == nullptr) {
        return;
    }
    if (handler == dosTimerHandler) {
        restoreDosTimerVector();
    } else {
        hookTimer(handler);
    }
}

// In protected mode interrupts come on only while a timer handler is
// hooked; otherwise the flag is kept for the BIOS and DOS calls, which run
// in real mode, where the machine's own handlers are.
void disableInterrupts() {
    asm volatile("cli" ::: "memory");
    interruptsInRealMode = 0;
}

void enableInterrupts() {
    interruptsInRealMode = 1;
    if (timerHook.handler != nullptr) {
        asm volatile("sti" ::: "memory");
    }
}

void dosPrint(const char* text) {
    dos::RealModeRegisters registers{};
    pointRealModeDsDx(registers, text);
    callDos(dosPrintFunction, 0, registers);
}

// Keys pressed while interrupts were off reach the BIOS's buffer once
// they are on again; they are flushed so that DOS's prompt does not read
// them.
void dosTerminate(u8 returnCode) {
    dos::RealModeRegisters registers{};
    callDos(dosFlushKeyboardFunction, 0, registers);
    callDos(dosTerminateFunction, returnCode, registers);
    for (;;) {
    }
}

} // namespace pc

extern "C" void timerInterrupt() { timerHook.handler(); }

// A processor exception: the timer back to the BIOS's rate, text mode, one
// line naming the exception, and the end of the program.
extern "C" void cpuException(u32 vector) {
    if (timerHook.handler != nullptr) {
        // A divisor of 0 counts 65536, the BIOS's rate.
        pc::outPort(pit::channel0DataPort, 0);
        pc::outPort(pit::channel0DataPort, 0);
        unhookTimer();
    }
    interruptsInRealMode = 1;
    pc::biosSetVideoMode(vga::textMode);
    ExceptionMessage message = exceptionMessage(vector);
    pc::dosPrint(message.text);
    pc::dosTerminate(crashReturnCode);
    __builtin_unreachable();
}
