// frame-cost-i386: the stages of FRAMECST.EXE built from the same objects as
// the DOS programs (the same compiler, flags and link-time optimisation),
// as a static i386 Linux program with no C library, to be run under
// callgrind (bench/frameCostI386.sh). Callgrind counts every step of a
// string move as one instruction, and DOSBox charges it one cycle, so a
// stage's instructions per frame read as DOSBox cycles: at cycles=fixed N
// a stage of I instructions takes I / N milliseconds.
//
// Its machine is the stand-in of standInMachine.cpp, with no devices.
#include "bench/dos/frameCost.h"
#include "frame/intro.h"
#include "platform/ports.h"

namespace {

alignas(4) u8 frameBuffer[vga::videoMemoryBytes];

} // namespace

extern "C" void frameCostMain() {
    startShow();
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
