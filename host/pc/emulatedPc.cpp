#include "host/pc/emulatedPc.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// What the BIOS has on IRQ 0 at power-on: count the time of day, then
// acknowledge the interrupt at the PIC.
void biosTimerHandler() {
    ++emulatedPc().biosTimerTicks;
    emulatedPc().outPort(pic::commandPort, pic::endOfInterrupt);
}

void printToStandardOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::unique_ptr<EmulatedPc>& machineSlot() {
    static std::unique_ptr<EmulatedPc> machine = std::make_unique<EmulatedPc>();
    return machine;
}

} // namespace

EmulatedPc& emulatedPc() { return *machineSlot(); }

void resetEmulatedPc() { machineSlot() = std::make_unique<EmulatedPc>(); }

EmulatedPc::EmulatedPc() : consoleOut(printToStandardOutput) {
    vectors_[interrupts::timerVector] = biosTimerHandler;
}

void EmulatedPc::record(MachineEventKind kind, std::uint16_t port, std::uint32_t value) {
    if (trace != nullptr) {
        trace->push_back({kind, port, value, now_});
    }
}

std::uint8_t EmulatedPc::inPort(std::uint16_t port) {
    std::uint8_t value = unownedPortValue;
    if (port == vga::inputStatusPort) {
        value = readInputStatus();
    } else if (port == keyboard::dataPort) {
        value = keyboard.readData();
    } else if (port == opl::indexStatusPort && oplPresent) {
        value = opl.readStatus(now_);
    }
    record(MachineEventKind::portRead, port, value);
    advanceTo(now_ + virtualTime::portAccessUnits);
    return value;
}

void EmulatedPc::outPort(std::uint16_t port, std::uint8_t value) {
    record(MachineEventKind::portWrite, port, value);
    switch (port) {
    case vga::dacWriteIndexPort:
        vga.writeDacIndex(value);
        break;
    case vga::dacDataPort:
        vga.writeDacData(value);
        break;
    case pit::channel0DataPort:
        pit.writeChannel0(value, now_);
        break;
    case pic::commandPort:
        if (value == pic::endOfInterrupt) {
            irqInService_ = false;
        }
        break;
    case opl::indexStatusPort:
        if (oplPresent) {
            opl.writeIndex(value);
        }
        break;
    case opl::dataPort:
        if (oplPresent) {
            opl.writeData(value, now_);
        }
        break;
    default:
        break;
    }
    advanceTo(now_ + virtualTime::portAccessUnits);
}

// A read that would see the same retrace bit as the read before it can only
// come from a loop waiting for the bit to change, so the clock moves on to
// the change at once instead of spinning through reads that would all look
// alike. A first look at the bit costs no wait.
std::uint8_t EmulatedPc::readInputStatus() {
    if (Vga::inRetrace(now_) == vga.lastRetraceSeen) {
        advanceTo(Vga::nextRetraceEdge(now_));
    }
    vga.lastRetraceSeen = Vga::inRetrace(now_);
    return vga.lastRetraceSeen ? vga::retraceBit : 0;
}

void EmulatedPc::advanceTo(ClockUnits time) {
    while (pit.nextFire() <= time) {
        now_ = std::max(now_, pit.nextFire());
        pit.fired();
        irqRequested_ = true;
        deliverPendingInterrupt();
    }
    now_ = std::max(now_, time);
}

// The PIC holds one request for IRQ 0 until the processor takes it and runs
// no second one until the handler's end of interrupt. The processor takes
// it with the interrupt flag cleared and sets the flag again on return.
void EmulatedPc::deliverPendingInterrupt() {
    if (!interruptFlag_ || !irqRequested_ || irqInService_) {
        return;
    }
    irqRequested_ = false;
    irqInService_ = true;
    record(MachineEventKind::interrupt, 0, interrupts::timerVector);
    const pc::InterruptHandler handler = vectors_[interrupts::timerVector];
    interruptFlag_ = false;
    if (handler != nullptr) {
        handler();
    }
    interruptFlag_ = true;
}

void EmulatedPc::biosSetVideoMode(std::uint8_t mode) {
    record(MachineEventKind::setVideoMode, 0, mode);
    vga.setMode(mode);
}

void EmulatedPc::copyToVideoMemory(const std::uint8_t* source, std::uint16_t dwordCount) {
    record(MachineEventKind::copyToVideoMemory, 0, dwordCount);
    std::memcpy(vga.videoMemory().data(), source, std::size_t{dwordCount} * 4);
    if (onPresent) {
        onPresent();
    }
}

pc::InterruptHandler EmulatedPc::dosGetInterruptVector(std::uint8_t vector) {
    record(MachineEventKind::getVector, 0, vector);
    return vectors_[vector];
}

void EmulatedPc::dosSetInterruptVector(std::uint8_t vector, pc::InterruptHandler handler) {
    record(MachineEventKind::setVector, 0, vector);
    vectors_[vector] = handler;
}

void EmulatedPc::disableInterrupts() {
    record(MachineEventKind::disableInterrupts, 0, 0);
    interruptFlag_ = false;
}

void EmulatedPc::enableInterrupts() {
    record(MachineEventKind::enableInterrupts, 0, 0);
    interruptFlag_ = true;
    deliverPendingInterrupt();
}

void EmulatedPc::dosPrint(const char* text) {
    const char* end = std::strchr(text, '$');
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(end - text) : std::strlen(text);
    record(MachineEventKind::dosPrint, 0, static_cast<std::uint32_t>(length));
    consoleOut(std::string_view(text, length));
}

void EmulatedPc::dosTerminate(std::uint8_t returnCode) {
    record(MachineEventKind::dosTerminate, 0, returnCode);
    terminated_ = true;
    exitCode_ = returnCode;
}
