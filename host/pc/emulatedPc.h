// The emulated PC under the show: the device models behind their port
// numbers, the interrupt vector table and flag, the DOS console, and the one
// virtual clock. platformPc.cpp implements the platform operations on the
// one instance, emulatedPc(); presenters and tests configure and observe it
// through this class.
//
// Ports owned: 0x20 (PIC), 0x40 (PIT channel 0), 0x60 (keyboard data),
// 0x388/0x389 (OPL2, unless switched absent), 0x3C8/0x3C9 (DAC), 0x3DA
// (input status). Every other port reads 0xFF and ignores writes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pc/clock.h"
#include "host/pc/keyboard.h"
#include "host/pc/oplPort.h"
#include "host/pc/pit.h"
#include "host/pc/trace.h"
#include "host/pc/vga.h"
#include "platform/pc.h"

class EmulatedPc {
public:
    static constexpr std::uint8_t unownedPortValue = 0xFF;

    EmulatedPc();

    // The platform operations, as the show calls them.
    std::uint8_t inPort(std::uint16_t port);
    void outPort(std::uint16_t port, std::uint8_t value);
    void biosSetVideoMode(std::uint8_t mode);
    void copyToVideoMemory(const std::uint8_t* source, std::uint16_t dwordCount);
    pc::InterruptHandler dosGetInterruptVector(std::uint8_t vector);
    void dosSetInterruptVector(std::uint8_t vector, pc::InterruptHandler handler);
    void disableInterrupts();
    void enableInterrupts();
    void dosPrint(const char* text);
    void dosTerminate(std::uint8_t returnCode);

    // The clock, and moving it on; interrupts that fall due on the way run
    // at their time when the interrupt flag allows.
    ClockUnits now() const { return now_; }
    void advanceTo(ClockUnits time);

    Vga vga;
    Keyboard keyboard;
    Pit pit;
    OplPort opl;

    // Switched off, the OPL2's ports belong to nothing: the card is absent.
    bool oplPresent = true;

    bool interruptsEnabled() const { return interruptFlag_; }
    bool terminated() const { return terminated_; }
    std::uint8_t exitCode() const { return exitCode_; }
    // BIOS timer ticks counted by the power-on IRQ 0 handler.
    std::uint32_t biosTimerTicks = 0;

    // Where DOS prints go: standard output unless a presenter or test says.
    std::function<void(std::string_view)> consoleOut;
    // Called after each copy to video memory: a finished frame to present.
    std::function<void()> onPresent;
    // When set, every port access and service call is appended here.
    std::vector<MachineEvent>* trace = nullptr;

private:
    std::uint8_t readInputStatus();
    void record(MachineEventKind kind, std::uint16_t port, std::uint32_t value);
    void deliverPendingInterrupt();

    ClockUnits now_ = 0;
    bool interruptFlag_ = true;
    bool irqRequested_ = false; // IRQ 0 latched at the PIC, not yet run
    bool irqInService_ = false; // IRQ 0 running or not yet acknowledged by an EOI
    std::array<pc::InterruptHandler, 256> vectors_{};
    bool terminated_ = false;
    std::uint8_t exitCode_ = 0;
};

// The machine the platform operations act on.
EmulatedPc& emulatedPc();

// A freshly powered-on machine in place of the current one (tests, tools
// that run the show more than once).
void resetEmulatedPc();
