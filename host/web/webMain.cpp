// The show in a web page: the show's own frame loop on the emulated PC,
// compiled to WebAssembly. The show is one blocking loop; at each present
// this file hands the frame (as RGBA for a canvas) and its sound (at the
// chip's own rate, so the page needs no resampler) to the page's presenter
// (page.js), takes the keys the presenter has queued, and then waits until
// playback is within a short lead of the frame's time. Asyncify turns each
// wait into a return to the browser's event loop, so the page stays live.
//
// With "--frames N" (the page's test mode) the show runs N frames unpaced,
// as the recorder does: each frame's hash and every sample go to the
// presenter, and frame N's palette entries and colours; Esc is pressed
// after frame N (or by the page's user before), and the sound of the exit
// path follows.
//
// The show's data is the page's show-data file when it has one (page.js
// finds it), checked as the host programs check theirs.
//
// The presenter asks here, at each display refresh, which frame it shows:
// the window's rule (framePlacement.h), the one nearest each frame.
#include <emscripten.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/showData.h"
#include "frame/intro.h"
#include "host/audio/framePlacement.h"
#include "host/audio/showClock.h"
#include "host/pc/dacColour.h"
#include "host/pc/emulatedPc.h"
#include "host/pc/frameHash.h"
#include "opl2/chip.h"
#include "tools/assetc/showDataFile.h"

// The presenter's side (page.js), called from here.
EM_JS(void, pagePicture, (const std::uint32_t* rgba, double frameSample, double workMs),
      { Module.presenter.picture(rgba, frameSample, workMs); });
EM_JS(void, pageSound, (const std::int16_t* samples, int count, double endSample),
      { Module.presenter.sound(samples, count, endSample); });
EM_JS(void, pageFrameHash, (unsigned high, unsigned low),
      { Module.presenter.frameHash(high, low); });
EM_JS(void, pageTestFrame, (const std::uint8_t* indices, const std::uint8_t* palette, int colours),
      { Module.presenter.testFrame(indices, palette, colours); });
EM_JS(int, pageTakeScanCode, (), { return Module.presenter.takeScanCode(); });
EM_JS(int, pageSleepBefore, (double frameSample),
      { return Module.presenter.sleepBefore(frameSample); });
EM_JS(int, pageShowDataBytes, (), { return Module.presenter.showDataBytes(); });
EM_JS(void, pageCopyShowData, (std::uint8_t * to), { Module.presenter.copyShowData(to); });
EM_JS(void, pageDataRefused, (const char* text),
      { Module.presenter.dataRefused(UTF8ToString(text)); });
EM_JS(void, pageShowEnded, (const char* text, int exitCode),
      { Module.presenter.showEnded(UTF8ToString(text), exitCode); });

namespace {

// In test mode the show yields to the browser once every so many frames,
// so the page answers the test while it runs without paying a timer's
// delay on every frame.
constexpr std::uint32_t testFramesPerYield = 35;

struct ShowSettings {
    std::uint32_t testFrames = 0; // 0: paced play
};

// The OPL2 writes of a frame, applied at the chip sample of their stamps:
// the same samples as the sound renderer gives at the native rate.
class ChipSound {
public:
    void renderUntil(const std::vector<StampedOplWrite>& writes, ClockUnits until) {
        for (const StampedOplWrite& write : writes) {
            generateTo(oplSampleAt(write.time));
            chip_.write(write.reg, write.value);
        }
        generateTo(oplSampleAt(until));
    }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    void clear() { samples_.clear(); }

private:
    void generateTo(std::uint64_t target) {
        if (target <= chip_.samplesGenerated()) {
            return;
        }
        const std::size_t before = samples_.size();
        samples_.resize(before + static_cast<std::size_t>(target - chip_.samplesGenerated()));
        chip_.generate(samples_.data() + before, samples_.size() - before);
    }

    opl2::Chip chip_;
    std::vector<std::int16_t> samples_;
};

// The picture as a canvas takes it: each pixel's DAC entry as bytes R, G,
// B, A in memory order.
void pictureToRgba(const Vga& vga, std::array<std::uint32_t, vga::videoMemoryBytes>& out) {
    std::array<std::uint32_t, vga::dacEntries> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Rgb8 c = dacColour(vga.dac(), i);
        colours[i] =
            0xFF000000U | std::uint32_t{c.blue} << 16 | std::uint32_t{c.green} << 8 | c.red;
    }
    const Vga::VideoMemory& pixels = vga.videoMemory();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        out[i] = colours[pixels[i]];
    }
}

class WebShow {
public:
    explicit WebShow(ShowSettings settings) : settings_(settings) {}

    void run() {
        EmulatedPc& machine = emulatedPc();
        machine.consoleOut = [this](std::string_view text) { console_.append(text); };
        machine.onPresent = [this] { framePresented(); };
        workStart_ = emscripten_get_now();
        introMain();
        // The exit path silences the chip after the last present.
        passSound(machine.now());
        pageShowEnded(console_.c_str(), machine.exitCode());
    }

private:
    void passSound(ClockUnits until) {
        EmulatedPc& machine = emulatedPc();
        sound_.renderUntil(machine.opl.writes(), until);
        machine.opl.clearWrites();
        pageSound(sound_.samples().data(), static_cast<int>(sound_.samples().size()),
                  static_cast<double>(oplSampleAt(until)));
        sound_.clear();
    }

    // Right after the frame's copy to video memory, before the show reads
    // the keyboard port.
    void framePresented() {
        EmulatedPc& machine = emulatedPc();
        const ClockUnits frameTime = machine.now();
        const auto frameSample = static_cast<double>(oplSampleAt(frameTime));
        ++frames_;
        passSound(frameTime);
        pictureToRgba(machine.vga, rgba_);
        pagePicture(rgba_.data(), frameSample, emscripten_get_now() - workStart_);
        for (int code = pageTakeScanCode(); code >= 0; code = pageTakeScanCode()) {
            machine.keyboard.press(static_cast<std::uint8_t>(code));
        }
        if (settings_.testFrames != 0) {
            testFrame(machine);
        } else {
            waitForPlayback(frameSample);
        }
        workStart_ = emscripten_get_now();
    }

    void testFrame(EmulatedPc& machine) {
        const std::uint64_t hash = frameHash(machine.vga);
        pageFrameHash(static_cast<unsigned>(hash >> 32), static_cast<unsigned>(hash));
        if (frames_ == settings_.testFrames) {
            passTestFrame(machine.vga);
            machine.keyboard.press(keyboard::escMakeCode);
        }
        if (frames_ % testFramesPerYield == 0) {
            emscripten_sleep(0);
        }
    }

    // The test run's last frame as the recorder's PNG holds it, its pixels'
    // palette entries and the DAC's colours, for the editor's screenshot.
    static void passTestFrame(const Vga& vga) {
        std::array<std::uint8_t, vga::dacEntries * 3> palette{};
        for (std::size_t i = 0; i < vga::dacEntries; ++i) {
            const Rgb8 c = dacColour(vga.dac(), i);
            palette[3 * i] = c.red;
            palette[3 * i + 1] = c.green;
            palette[3 * i + 2] = c.blue;
        }
        pageTestFrame(vga.videoMemory().data(), palette.data(), static_cast<int>(vga::dacEntries));
    }

    // Sleeps (yielding to the browser) for as long as the presenter says
    // before the next frame; it follows played sound, or the wall clock
    // without it.
    static void waitForPlayback(double frameSample) {
        for (int ms = pageSleepBefore(frameSample); ms > 0; ms = pageSleepBefore(frameSample)) {
            emscripten_sleep(static_cast<unsigned>(ms));
        }
    }

    ShowSettings settings_;
    ChipSound sound_;
    std::array<std::uint32_t, vga::videoMemoryBytes> rgba_{};
    std::string console_;
    std::uint32_t frames_ = 0;
    double workStart_ = 0;
};

ShowSettings parseSettings(int argc, char** argv) {
    ShowSettings settings;
    if (argc == 3 && std::string_view(argv[1]) == "--frames") {
        const std::string_view count(argv[2]);
        std::uint32_t frames = 0;
        const auto [end, error] =
            std::from_chars(count.data(), count.data() + count.size(), frames);
        if (error == std::errc{} && end == count.data() + count.size()) {
            settings.testFrames = frames;
        }
    }
    return settings;
}

// The page's show-data file, when it has one, bound for the run; false
// when it is refused (the page says why).
bool bindPageShowData() {
    static std::vector<std::uint8_t> file(static_cast<std::size_t>(pageShowDataBytes()));
    if (file.empty()) {
        return true;
    }
    pageCopyShowData(file.data());
    if (const auto fault = assetc::checkShowDataFile(file)) {
        pageDataRefused(fault->c_str());
        return false;
    }
    assets::useShowData(file.data());
    return true;
}

// The page's frame placement; it learns the display's rate from the
// refreshes.
FramePlacement placement;
constexpr auto nanosecondsPerSecond = static_cast<double>(showClock::nanosecondsPerSecond);

} // namespace

// At the display refresh of `refreshMs` (requestAnimationFrame's time),
// the show's clock reading `heardSample` (in chip samples, what is heard
// then): the latest due time, in chip samples, of a frame the refresh may
// show.
extern "C" EMSCRIPTEN_KEEPALIVE double placeFrameAtRefresh(double refreshMs, double heardSample) {
    constexpr double nanosecondsPerMillisecond = 1e6;
    constexpr double nanosecondsPerSample = nanosecondsPerSecond / opl2::nativeRateHz;
    const std::int64_t limitNs =
        placement.place(std::llround(refreshMs * nanosecondsPerMillisecond),
                        std::llround(heardSample * nanosecondsPerSample));
    return static_cast<double>(limitNs) / nanosecondsPerSample;
}

// The display's refresh rate as the placement has learnt it, for the help;
// 0 before it has.
extern "C" EMSCRIPTEN_KEEPALIVE double placedRefreshHz() {
    return placement.periodNs() > 0
               ? nanosecondsPerSecond / static_cast<double>(placement.periodNs())
               : 0;
}

int main(int argc, char** argv) {
    if (!bindPageShowData()) {
        return 1;
    }
    static WebShow show(parseSettings(argc, argv));
    show.run();
    return 0;
}
