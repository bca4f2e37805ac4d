// intro-record: the headless recorder. Runs the show's own frame loop on the
// emulated PC with a virtual clock that never waits, and writes what the
// options ask for: frames as PNGs, the sound as a WAV, the OPL2 register
// writes as VGM, the stored data.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "assets/assetIndex.h"
#include "frame/intro.h"
#include "host/pc/emulatedPc.h"
#include "host/pc/frameHash.h"
#include "host/pc/soundRender.h"
#include "host/recorder/indexedPng.h"
#include "host/recorder/recorderOptions.h"
#include "host/wav/wavFile.h"
#include "host/vgm/vgmWriter.h"

namespace {

constexpr int usageError = 2;
constexpr int outputError = 1;

// The VGM samples of one 70 Hz frame.
constexpr std::uint32_t samplesPerFrame = vgmSampleRate / virtualTime::framesPerSecond;

bool writeBytes(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "intro-record: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool makeDirectory(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "intro-record: cannot make %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

bool dumpAssets(const std::filesystem::path& dir) {
    if (!makeDirectory(dir)) {
        return false;
    }
    for (std::uint32_t i = 0; i < assets::storedAssetCount; ++i) {
        const assets::StoredAsset& asset = assets::storedAssets[i];
        if (!writeBytes(dir / asset.fileName, asset.bytes, asset.size)) {
            return false;
        }
    }
    return true;
}

std::string frameFileName(std::uint32_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", frame);
    return name;
}

// Progress on standard error: rewritten in place on a terminal, a line now
// and then otherwise.
class Progress {
public:
    Progress(bool enabled, std::uint32_t total)
        : enabled_(enabled), onTerminal_(isatty(STDERR_FILENO) != 0), total_(total) {}

    void frameDone(std::uint32_t frame) const {
        const std::uint32_t every = onTerminal_ ? 25 : 1000;
        if (!enabled_ || (frame % every != 0 && frame != total_)) {
            return;
        }
        std::fprintf(stderr, onTerminal_ ? "\rintro-record: frame %u of %u" : "intro-record: frame %u of %u\n",
                     frame, total_);
        if (onTerminal_ && frame == total_) {
            std::fputc('\n', stderr);
        }
    }

private:
    bool enabled_;
    bool onTerminal_;
    std::uint32_t total_;
};

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = parseRecorderOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "intro-record: %s\n\n%s", error.c_str(), recorderUsage);
        return usageError;
    }
    if (options->help) {
        std::fputs(recorderUsage, stdout);
        return 0;
    }
    if (options->dumpAssetsDir && !dumpAssets(*options->dumpAssetsDir)) {
        return outputError;
    }
    if (options->pngDir && !makeDirectory(*options->pngDir)) {
        return outputError;
    }

    std::FILE* hashes = nullptr;
    if (options->frameHashesFile) {
        hashes = std::fopen(options->frameHashesFile->c_str(), "w");
        if (hashes == nullptr) {
            std::fprintf(stderr, "intro-record: cannot write %s\n",
                         options->frameHashesFile->c_str());
            return outputError;
        }
    }

    // The sound follows the picture frame by frame: each present renders the
    // OPL2 writes stamped since the last one.
    WavWriter wav;
    std::optional<SoundRenderer> sound;
    std::vector<std::int16_t> samples;
    if (options->wav.file) {
        std::string wavError;
        if (!wav.open(*options->wav.file, options->wav.rateHz, wavError)) {
            std::fprintf(stderr, "intro-record: %s\n", wavError.c_str());
            return outputError;
        }
        sound.emplace(options->wav.rateHz);
    }

    resetEmulatedPc();
    EmulatedPc& machine = emulatedPc();
    machine.oplPresent = !options->noOpl;
    VgmWriter vgm;
    // Each present takes the OPL2 writes stamped since the last one: into the
    // sound, and into the VGM at the given sample (frame k's, the start-up's
    // with frame 1's, at its first sample).
    auto takeOplWrites = [&](std::uint32_t vgmSample) {
        if (sound) {
            sound->render(machine.opl.writes(), machine.now(), samples);
            wav.append(samples);
            samples.clear();
        }
        if (options->vgmFile) {
            for (const StampedOplWrite& w : machine.opl.writes()) {
                vgm.write(vgmSample, w.reg, w.value);
            }
        }
        machine.opl.clearWrites();
    };
    const Progress progress(!options->quiet, options->frames);
    std::uint32_t frame = 0;
    bool writeFailed = false;
    machine.onPresent = [&] {
        ++frame;
        if (options->pngDir && !writeFailed &&
            (!options->pngFrames || options->pngFrames->contains(frame))) {
            std::string pngError;
            if (!writeIndexedPng(*options->pngDir / frameFileName(frame),
                                 machine.vga.videoMemory(), machine.vga.dac(), pngError)) {
                std::fprintf(stderr, "intro-record: %s\n", pngError.c_str());
                writeFailed = true;
            }
        }
        if (hashes != nullptr) {
            std::fprintf(hashes, "%06u %016llx\n", frame,
                         static_cast<unsigned long long>(frameHash(machine.vga)));
        }
        takeOplWrites(samplesPerFrame * (frame - 1));
        if (frame == options->frames || writeFailed) {
            machine.keyboard.press(keyboard::escMakeCode);
        }
        progress.frameDone(frame);
    };

    introMain();
    // The exit path silences the chip after the last present.
    takeOplWrites(samplesPerFrame * frame);
    if (sound) {
        sound->finish(samples);
        wav.append(samples);
        if (!wav.close()) {
            std::fprintf(stderr, "intro-record: cannot write %s\n", options->wav.file->c_str());
            return outputError;
        }
    }
    if (options->vgmFile) {
        const std::vector<std::uint8_t> file = vgm.finish(samplesPerFrame * frame);
        if (!writeBytes(*options->vgmFile, file.data(), file.size())) {
            return outputError;
        }
    }

    if (hashes != nullptr && std::fclose(hashes) != 0) {
        std::fprintf(stderr, "intro-record: cannot write %s\n",
                     options->frameHashesFile->c_str());
        return outputError;
    }
    if (writeFailed) {
        return outputError;
    }
    if (!options->quiet && options->pngDir) {
        std::fprintf(stderr, "intro-record: %u frames presented; PNGs in %s\n", frame,
                     options->pngDir->c_str());
    }
    if (!options->quiet && options->wav.file) {
        std::fprintf(stderr, "intro-record: sound at %u Hz in %s\n", options->wav.rateHz,
                     options->wav.file->c_str());
    }
    return machine.exitCode();
}
