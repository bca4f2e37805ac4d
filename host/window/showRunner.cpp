#include "host/window/showRunner.h"

#include <chrono>

#include "frame/intro.h"
#include "host/audio/pacing.h"
#include "host/pc/emulatedPc.h"

namespace {

// How far the show may run ahead of the clock. With sound it must stay
// ahead by more than one pull of the device, whose callback takes a whole
// buffer at once, plus the frame being composed; without sound two frames:
// the window placing frames at the display's refreshes takes a frame up to
// half a refresh and its draw ahead before it is due, more than one
// frame's time below 50 Hz. Whole frames, so the show's thread wakes for
// its next frame just as a frame falls due.
constexpr ClockUnits framesAheadWithSound = 2;
constexpr ClockUnits framesAheadSilent = 2;

ClockUnits leadFor(const AudioOutput* audio) {
    if (audio == nullptr) {
        return framesAheadSilent * virtualTime::frameUnits;
    }
    const ClockUnits least = showClock::unitsFromSamples(audio->pullSamples(), audio->rateHz()) +
                             framesAheadWithSound * virtualTime::frameUnits;
    return (least + virtualTime::frameUnits - 1) / virtualTime::frameUnits *
           virtualTime::frameUnits;
}

} // namespace

ShowRunner::ShowRunner(FrameMailbox& mailbox, const PlaybackClock& clock, AudioOutput* audio)
    : mailbox_(mailbox), clock_(clock), audio_(audio), lead_(leadFor(audio)) {
    if (audio_ != nullptr) {
        sound_.emplace(audio_->rateHz(), SoundRenderer::Resampling::live);
        // The sound for a frame's time is handed over a lead ahead of it, so
        // a buffer that holds the lead plays it as the frame is shown.
        const std::uint64_t leadNs = showClock::nanosecondsFromUnits(lead_);
        follower_.emplace(
            static_cast<std::size_t>(leadNs * audio_->rateHz() / showClock::nanosecondsPerSecond));
        frameSamples_ = audio_->rateHz() / virtualTime::framesPerSecond;
    }
}

ShowRunner::~ShowRunner() {
    if (thread_.joinable()) {
        requestQuit();
        thread_.join();
    }
}

void ShowRunner::start() {
    thread_ = std::thread([this] { run(); });
}

void ShowRunner::run() {
    EmulatedPc& machine = emulatedPc();
    machine.consoleOut = [this](std::string_view text) { console_.append(text); };
    machine.onPresent = [this] { framePresented(); };
    introMain();
    if (audio_ != nullptr) {
        audio_->endOfSound();
    }
    exitCode_ = machine.exitCode();
    finished_ = true;
}

void ShowRunner::pressKeys(std::span<const std::uint8_t> codes) {
    const std::lock_guard lock(mutex_);
    keys_.insert(keys_.end(), codes.begin(), codes.end());
}

void ShowRunner::requestQuit() {
    {
        const std::lock_guard lock(mutex_);
        quitRequested_ = true;
    }
    wake_.notify_all();
}

void ShowRunner::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

// On the show's thread, right after the frame's copy to video memory and
// before the show reads the keyboard port.
void ShowRunner::framePresented() {
    EmulatedPc& machine = emulatedPc();
    const ClockUnits frameTime = machine.now();
    ++frames_;
    mailbox_.publish(machine.vga, frameTime);
    if (sound_) {
        sound_->renderer().adjustLiveRatio(
            follower_->steer(audio_->bufferedSamples(), frameSamples_));
        const std::span<const std::int16_t> samples =
            sound_->render(machine.opl.writes(), frameTime);
        followed_.clear();
        follower_->follow(samples, followed_);
        audio_->push(followed_);
    }
    machine.opl.clearWrites();
    // Playback has reached the frame the last hold waited for: it is due.
    if (const std::function<void()>* whenDue = whenDue_.load()) {
        (*whenDue)();
    }

    std::unique_lock lock(mutex_);
    for (std::uint8_t code : keys_) {
        machine.keyboard.press(code);
    }
    keys_.clear();
    if (quitRequested_ && !escQueued_) {
        machine.keyboard.press(keyboard::escMakeCode);
        escQueued_ = true;
    }
    holdToLead(
        frameTime, lead_, [this] { return clock_.now(); }, [this] { return quitRequested_; },
        [this, &lock](ClockUnits excess) {
            wake_.wait_for(lock, std::chrono::nanoseconds(showClock::nanosecondsFromUnits(excess)));
        });
}
