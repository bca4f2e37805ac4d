// Finished frames on their way from the show's thread to the presenter.
// The show runs a little ahead of playback (the audio it renders must be
// queued before it is heard), so each frame waits here with its virtual
// time until playback reaches it; the presenter then takes the newest frame
// that is due. Holding a few frames covers that lead.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "host/pc/clock.h"
#include "host/pc/vga.h"

struct FinishedFrame {
    Vga::VideoMemory pixels{};
    Vga::Dac dac{};
    ClockUnits time = 0;
    std::uint64_t number = 0; // 1 for the first frame presented
};

class FrameMailbox {
public:
    static constexpr std::size_t slots = 6;

    void publish(const Vga& vga, ClockUnits time);
    // Copies into `out` the newest frame due at `now` that is newer than
    // frame `after`; false when there is none.
    bool takeDue(ClockUnits now, std::uint64_t after, FinishedFrame& out) const;
    // The same frame without a copy, null when there is none: while it is
    // held, publishing leaves it be.
    std::shared_ptr<const FinishedFrame> takeDue(ClockUnits now, std::uint64_t after) const;
    // The time of the first frame after `after`, if it has been published.
    bool nextTime(std::uint64_t after, ClockUnits& time) const;

private:
    const std::shared_ptr<FinishedFrame>* newestDue(ClockUnits now, std::uint64_t after) const;

    mutable std::mutex mutex_;
    std::array<std::shared_ptr<FinishedFrame>, slots> frames_;
    std::uint64_t published_ = 0;
};
