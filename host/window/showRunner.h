// Runs the show's introMain() on a thread of its own. The show is written
// as one blocking loop that waits for the retrace itself, so a thread is
// the simplest way to let it be: the emulated PC's retrace waits cost no
// real time, and at each present (the onPresent hook) the show's thread
// hands the frame to the presenter and its sound, resampled at the ratio a
// RateFollower steers to keep the device's buffer at the lead, to the audio
// device, and
// then sleeps until the wall clock is within that lead of the frame's
// virtual time. The presenter's thread meanwhile handles the window or
// terminal and shows each frame when playback reaches it, or leaves the
// showing to the show's thread (setWhenDue) where it may draw from there.
// Only this class's hook touches the
// emulated PC while the show runs; what the two threads share (key codes,
// the quit request, the frames) passes through locked hand-overs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/audioOutput.h"
#include "host/audio/rateFollower.h"
#include "host/audio/showClock.h"
#include "host/audio/soundFeed.h"
#include "host/window/frameMailbox.h"

class ShowRunner {
public:
    // `audio` may be null: the show then runs silent. Either way `clock`
    // paces it.
    ShowRunner(FrameMailbox& mailbox, const PlaybackClock& clock, AudioOutput* audio);
    ~ShowRunner();
    ShowRunner(const ShowRunner&) = delete;
    ShowRunner& operator=(const ShowRunner&) = delete;

    void start();
    // Scan codes for the keyboard controller, in order.
    void pressKeys(std::span<const std::uint8_t> codes);
    // Ends the show by its own exit path: Esc goes into the keyboard queue
    // and the show stops waiting for playback.
    void requestQuit();
    bool finished() const { return finished_.load(); }
    // Called on the show's thread with each frame it hands over, after the
    // frame's sound, before it waits for playback to come within the lead:
    // the lead being whole frames, each wait ends as a frame falls due. A
    // presenter that can draw from that thread shows the due frame from
    // there, and the program wakes once a frame instead of twice. Null for
    // none; the function must outlive the show.
    void setWhenDue(const std::function<void()>* whenDue) { whenDue_.store(whenDue); }
    void join();

    // After join: what the show printed, and its exit status.
    const std::string& consoleText() const { return console_; }
    std::uint8_t exitCode() const { return exitCode_; }
    std::uint64_t framesPresented() const { return frames_; }
    // After join, with sound: how the sound followed the picture.
    RateFollowerStats soundFollowing() const {
        return follower_ ? follower_->stats() : RateFollowerStats{};
    }

private:
    void run();
    void framePresented();

    FrameMailbox& mailbox_;
    const PlaybackClock& clock_;
    AudioOutput* audio_;
    std::optional<SoundFeed> sound_;
    std::optional<RateFollower> follower_;
    std::size_t frameSamples_ = 0; // a frame's sound at the device's nominal rate
    std::vector<std::int16_t> followed_;
    ClockUnits lead_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::uint8_t> keys_;
    bool quitRequested_ = false;
    bool escQueued_ = false;

    std::atomic<const std::function<void()>*> whenDue_{nullptr};
    std::atomic<bool> finished_{false};
    std::thread thread_;
    std::string console_;
    std::uint8_t exitCode_ = 0;
    std::uint64_t frames_ = 0;
};
