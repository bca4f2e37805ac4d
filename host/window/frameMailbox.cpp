#include "host/window/frameMailbox.h"

void FrameMailbox::publish(const Vga& vga, ClockUnits time) {
    const std::lock_guard lock(mutex_);
    FinishedFrame& frame = frames_[published_ % slots];
    frame.pixels = vga.videoMemory();
    frame.dac = vga.dac();
    frame.time = time;
    frame.number = ++published_;
}

bool FrameMailbox::takeDue(ClockUnits now, std::uint64_t after, FinishedFrame& out) const {
    const std::lock_guard lock(mutex_);
    const FinishedFrame* best = nullptr;
    for (const FinishedFrame& frame : frames_) {
        if (frame.number > after && frame.time <= now &&
            (best == nullptr || frame.number > best->number)) {
            best = &frame;
        }
    }
    if (best == nullptr) {
        return false;
    }
    out = *best;
    return true;
}

bool FrameMailbox::nextTime(std::uint64_t after, ClockUnits& time) const {
    const std::lock_guard lock(mutex_);
    const FinishedFrame* next = nullptr;
    for (const FinishedFrame& frame : frames_) {
        if (frame.number > after && (next == nullptr || frame.number < next->number)) {
            next = &frame;
        }
    }
    if (next == nullptr) {
        return false;
    }
    time = next->time;
    return true;
}
