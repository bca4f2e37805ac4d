// The platform operations of the Linux build: each acts on the emulated PC.
#include "host/pc/emulatedPc.h"
#include "platform/pc.h"

namespace pc {

// A port access moves the clock on, so the timer handler may run before the call returns.
u8 inPort(u16 port) { return emulatedPc().inPort(port); }
void outPort(u16 port, u8 value) { emulatedPc().outPort(port, value); }
void biosSetVideoMode(u8 mode) { emulatedPc().biosSetVideoMode(mode); }
// The source must hold dwordCount * 4 bytes: 16000 makes the full 64000. The present callback runs
// before this returns.
void copyToVideoMemory(const u8* source, u16 dwordCount) {
    emulatedPc().copyToVideoMemory(source, dwordCount);
}
InterruptHandler dosGetInterruptVector(u8 vector) {
    return emulatedPc().dosGetInterruptVector(vector);
}
void dosSetInterruptVector(u8 vector, InterruptHandler handler) {
    emulatedPc().dosSetInterruptVector(vector, handler);
}
void disableInterrupts() { emulatedPc().disableInterrupts(); }
// A timer interrupt held back while the flag was clear runs inside this call.
void enableInterrupts() { emulatedPc().enableInterrupts(); }
void dosPrint(const char* text) { emulatedPc().dosPrint(text); }
// This returns to its caller, having only recorded the code and marked the machine terminated.
void dosTerminate(u8 returnCode) { emulatedPc().dosTerminate(returnCode); }

} // namespace pc
