// amdplay: checks any packed AMD module file and renders it through the
// intro's player, in either play mode, to a VGM file, through the chip
// model to a WAV file, or to the speakers.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/amdLayout.h"
#include "host/modplayer/amdCheck.h"
#include "host/modplayer/amdplayOptions.h"
#include "host/modplayer/songRender.h"
#include "host/modplayer/speakerOutput.h"
#include "host/modplayer/vgmRender.h"
#include "host/pc/soundRender.h"
#include "host/vgm/vgmWriter.h"
#include "host/wav/wavFile.h"

namespace {

constexpr int usageError = 2;
constexpr int invalidModule = 2;
constexpr int outputError = 1;
// One pass is counted up to an hour of ticks; a song that loops sooner is timed.
constexpr std::uint64_t passTickLimit = 168000;
// "Until Ctrl+C": the song repeats for as long as this, a year.
constexpr double foreverSeconds = 365.0 * 24 * 60 * 60;

// Sound through the chip model, written as it comes: the writes are held
// only until the clock passes them, so a long rendering needs little memory.
class WavOutput : public RenderOutput {
public:
    WavOutput(WavWriter& wav, std::uint32_t rateHz) : wav_(wav), sound_(rateHz) {}
    void write(ClockUnits time, std::uint8_t reg, std::uint8_t value) override {
        if (pending_.size() >= batchWrites && time > pending_.back().time) {
            renderUntil(time);
        }
        pending_.push_back({time, reg, value});
    }
    void finish(ClockUnits end) override {
        renderUntil(end);
        sound_.finish(samples_);
        wav_.append(samples_);
    }

private:
    static constexpr std::size_t batchWrites = 4096;
    void renderUntil(ClockUnits time) {
        samples_.clear();
        sound_.render(pending_, time, samples_);
        pending_.clear();
        wav_.append(samples_);
        samples_.clear();
    }
    WavWriter& wav_;
    SoundRenderer sound_;
    std::vector<StampedOplWrite> pending_;
    std::vector<std::int16_t> samples_;
};

std::string numberList(const std::set<int>& numbers) {
    std::string s;
    for (int n : numbers) {
        s += (s.empty() ? "" : " ") + std::to_string(n);
    }
    return s.empty() ? "none" : s;
}

void printSummary(const AmdSummary& s, double seconds, bool looped) {
    std::printf("title:       %s\n", s.title.c_str());
    std::printf("author:      %s\n", s.author.c_str());
    std::printf("song length: %d order positions\n", s.songLength);
    std::printf("patterns:    %d\n", s.patterns);
    std::printf("tracks:      %d\n", s.tracks);
    std::printf("instruments: %s\n", numberList(s.instrumentsUsed).c_str());
    std::printf("commands:    %s\n", numberList(s.commandsUsed).c_str());
    std::printf("play time:   %.1f s per pass at 46 2/3 ticks a second%s\n", seconds,
                looped ? "" : " (or longer: counted up to an hour)");
}

std::atomic<bool> interrupted{false};

void onInterrupt(int) { interrupted = true; }

// Through the speakers until Ctrl+C, or for `seconds` when given.
int playOnSpeakers(const std::vector<std::uint8_t>& module, const AmdplayOptions& options) {
    std::string error;
    const auto subsystem = AudioSubsystem::start(error);
    const auto audio = subsystem ? AudioOutput::open(error) : nullptr;
    if (!audio) {
        std::fprintf(stderr, "amdplay: no audio device to play on: %s\n", error.c_str());
        return outputError;
    }
    struct sigaction action{};
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::fprintf(stderr, "amdplay: playing %s in %s mode%s\n", options.module.c_str(),
                 options.mode == RenderMode::frames ? "frames" : "timer",
                 options.seconds ? "" : " until Ctrl+C");
    SpeakerOutput speakers(*audio, interrupted);
    renderSong(module, options.mode, options.seconds.value_or(foreverSeconds), speakers);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = parseAmdplayOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "amdplay: %s\n\n%s", error.c_str(), amdplayUsage);
        return usageError;
    }
    if (options->help) {
        std::fputs(amdplayUsage, stdout);
        return 0;
    }
    std::ifstream in(options->module, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "amdplay: cannot read %s\n", options->module.c_str());
        return outputError;
    }
    // One byte past the format's bound is enough to say the file is too long.
    std::vector<std::uint8_t> module;
    char c;
    while (module.size() <= amdLayout::maxModuleBytes && in.get(c)) {
        module.push_back(static_cast<std::uint8_t>(c));
    }
    const AmdCheck check = checkAmdModule(module.data(), module.size());
    if (check.problem) {
        std::fprintf(stderr, "amdplay: %s: offset 0x%05X: %s\n", options->module.c_str(),
                     check.problem->offset, check.problem->message.c_str());
        return invalidModule;
    }
    const std::uint64_t passTicks = songPassTicks(module, passTickLimit);
    const double passSeconds = static_cast<double>(passTicks) / framesModeTicksPerSecond;
    if (options->check) {
        printSummary(check.summary, passSeconds, passTicks < passTickLimit);
        return 0;
    }
    if (!options->vgmFile && !options->wav.file) {
        return playOnSpeakers(module, *options);
    }
    const double seconds = options->seconds.value_or(passSeconds > 1 ? passSeconds : 1);
    const char* const mode = options->mode == RenderMode::frames ? "frames" : "timer";
    if (options->vgmFile) {
        VgmWriter writer;
        std::string vgmError;
        if (!writer.open(*options->vgmFile, vgmError)) {
            std::fprintf(stderr, "amdplay: %s\n", vgmError.c_str());
            return outputError;
        }
        const VgmRendering vgm = renderVgm(module, options->mode, options->seconds, seconds, writer,
                                           renderTag(module, options->module, options->mode));
        if (!vgm.written) {
            std::fprintf(stderr, "amdplay: %s\n", writer.error().c_str());
            return outputError;
        }
        std::fprintf(stderr, "amdplay: %.1f s of %s in %s mode written to %s%s\n", vgm.seconds,
                     options->module.c_str(), mode, options->vgmFile->c_str(),
                     vgm.loops ? ", looping where the song comes back" : "");
    }
    if (options->wav.file) {
        WavWriter wav;
        std::string wavError;
        if (!wav.open(*options->wav.file, options->wav.rateHz, wavError)) {
            std::fprintf(stderr, "amdplay: %s\n", wavError.c_str());
            return outputError;
        }
        std::fprintf(stderr, "amdplay: rendering %.1f s of sound...\n", seconds);
        WavOutput sound(wav, options->wav.rateHz);
        renderSong(module, options->mode, seconds, sound);
        if (!wav.close()) {
            std::fprintf(stderr, "amdplay: cannot write %s\n", options->wav.file->c_str());
            return outputError;
        }
        std::fprintf(stderr, "amdplay: %.1f s of %s in %s mode at %u Hz written to %s\n", seconds,
                     options->module.c_str(), mode, options->wav.rateHz, options->wav.file->c_str());
    }
    return 0;
}
