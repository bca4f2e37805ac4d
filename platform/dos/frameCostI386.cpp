// frame-cost-i386: the stages of FRAMECST.EXE built from the same objects as
// the DOS programs (the same compiler, flags and link-time optimisation),
// as a static i386 Linux program with no C library, to be run under
// callgrind (bench/frameCostI386.sh). Callgrind counts every step of a
// string move as one instruction, and DOSBox charges it one cycle, so a
// stage's instructions per frame read as DOSBox cycles: at cycles=fixed N
// a stage of I instructions takes I / N milliseconds.
//
// The machine here is a stand-in: ports read 0xFF and writes go nowhere.
// So the player finds no OPL2, and the port time of a real music tick is
// not counted; FRAMECST.EXE measures that on the machine.
#include "platform/dos/frameStages.h"
#include "platform/pc.h"
#include "platform/ports.h"

namespace {

constexpr u8 noDevice = 0xFF;

alignas(4) u8 frameBuffer[vga::videoMemoryBytes];
alignas(4) u8 videoMemory[vga::videoMemoryBytes];

} // namespace

namespace pc {

u8 inPort(u16) { return noDevice; }
void outPort(u16, u8) {}
void biosSetVideoMode(u8) {}

// The same string move as the DOS machine's copy.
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

extern "C" void frameCostMain() {
    startFrameStages();
    for (u16 frame = 0; frame < measuredFrames; ++frame) {
        for (const FrameStage& stage : frameStages) {
            stage.run(frameBuffer);
        }
    }
}

// Linux's entry: no C library, so the program starts here and ends with the
// exit system call, status 0.
asm(".globl _start\n"
    "_start:\n"
    "\tcall frameCostMain\n"
    "\tmovl $1, %eax\n"
    "\txorl %ebx, %ebx\n"
    "\tint $0x80\n");
