#include "host/window/frameMailbox.h"

void FrameMailbox::publish(const Vga& vga, ClockUnits time) {
    const std::lock_guard lock(mutex_);
    std::shared_ptr<FinishedFrame>& slot = frames_[published_ % slots];
    // A frame a presenter still holds keeps its memory; the slot gets more.
    // Only a copy taken under this lock adds a holder, so a count of one
    // stays one.
    if (slot == nullptr || slot.use_count() > 1) {
        slot = std::make_shared<FinishedFrame>();
    }
    FinishedFrame& frame = *slot;
    frame.pixels = vga.videoMemory();
    frame.dac = vga.dac();
    frame.time = time;
    frame.number = ++published_;
}

const std::shared_ptr<FinishedFrame>* FrameMailbox::newestDue(ClockUnits now,
                                                              std::uint64_t after) const {
    const std::shared_ptr<FinishedFrame>* best = nullptr;
    for (const std::shared_ptr<FinishedFrame>& frame : frames_) {
        if (frame != nullptr && frame->number > after && frame->time <= now &&
            (best == nullptr || frame->number > (*best)->number)) {
            best = &frame;
        }
    }
    return best;
}

bool FrameMailbox::takeDue(ClockUnits now, std::uint64_t after, FinishedFrame& out) const {
    const std::lock_guard lock(mutex_);
    const std::shared_ptr<FinishedFrame>* best = newestDue(now, after);
    if (best == nullptr) {
        return false;
    }
    out = **best;
    return true;
}

std::shared_ptr<const FinishedFrame> FrameMailbox::takeDue(ClockUnits now,
                                                           std::uint64_t after) const {
    const std::lock_guard lock(mutex_);
    const std::shared_ptr<FinishedFrame>* best = newestDue(now, after);
    return best != nullptr ? *best : nullptr;
}

bool FrameMailbox::nextTime(std::uint64_t after, ClockUnits& time) const {
    const std::lock_guard lock(mutex_);
    const FinishedFrame* next = nullptr;
    for (const std::shared_ptr<FinishedFrame>& frame : frames_) {
        if (frame != nullptr && frame->number > after &&
            (next == nullptr || frame->number < next->number)) {
            next = frame.get();
        }
    }
    if (next == nullptr) {
        return false;
    }
    time = next->time;
    return true;
}
