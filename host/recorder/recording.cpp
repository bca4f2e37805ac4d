#include "host/recorder/recording.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "assets/assetIndex.h"
#include "assets/assets.h"
#include "assets/showTitle.h"
#include "host/cli/commandLine.h"
#include "host/modplayer/songRender.h"
#include "host/pc/frameHash.h"
#include "host/recorder/indexedPng.h"
#include "music/playerControl.h"

namespace {

// The VGM samples of one 70 Hz frame.
constexpr std::uint64_t samplesPerFrame = vgmSampleRate / virtualTime::framesPerSecond;
// The exit path after the last frame and the resampler's tail, with room
// to spare: the WAV is sized for the frames and this much more.
constexpr std::uint32_t wavSlackFrames = virtualTime::framesPerSecond;

void reportError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", recorderProgram, message.c_str());
}

bool writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
               PartialOutputs& partial) {
    OutputFile out;
    if (out.open(path)) {
        partial.addFile(out);
        if (out.write(bytes) && out.close()) {
            return true;
        }
    }
    reportError(out.error());
    return false;
}

bool dumpAssets(const std::filesystem::path& dir, PartialOutputs& partial) {
    std::string error;
    if (!makeFolders(dir, partial, error)) {
        reportError(error);
        return false;
    }
    for (std::uint32_t i = 0; i < assets::storedAssetCount; ++i) {
        const assets::StoredAsset& asset = assets::storedAssets[i];
        const assets::DataSpan part = assets::showData.*asset.part;
        if (!writeFile(dir / asset.fileName, {part.bytes, part.size}, partial)) {
            return false;
        }
    }
    return true;
}

// Each write's register and value, in order: what the chip was told. The
// time stamps are the emulated clock's, which the WAV holds.
std::uint64_t oplWritesHash(const std::vector<StampedOplWrite>& writes) {
    std::uint64_t hash = fnvOffsetBasis;
    for (const StampedOplWrite& w : writes) {
        mixFnv(hash, w.reg);
        mixFnv(hash, w.value);
    }
    return hash;
}

std::string frameFileName(std::uint32_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.png", frame);
    return name;
}

bool pngWanted(const RecorderOptions& options, std::uint32_t frame) {
    return !options.pngFrames || options.pngFrames->contains(frame);
}

// Whether `name` is the PNG of a frame the run writes.
bool writesPng(const RecorderOptions& options, const std::string& name) {
    constexpr std::size_t digitsAt = std::string_view("frame-").size();
    constexpr std::size_t digits = 6;
    const auto frame =
        parseWholeNumber(std::string_view(name).substr(std::min(digitsAt, name.size()), digits));
    return frame && *frame >= 1 && *frame <= options.frames &&
           frameFileName(static_cast<std::uint32_t>(*frame)) == name &&
           pngWanted(options, static_cast<std::uint32_t>(*frame));
}

bool dumpsAsset(const std::string& name) {
    return std::any_of(
        assets::storedAssets, assets::storedAssets + assets::storedAssetCount,
        [&name](const assets::StoredAsset& asset) { return name == asset.fileName; });
}

// The show a recording is of: the built-in show's name, or the title of
// the show-data file's exit message.
std::string showName(const RecorderOptions& options) {
    return options.dataFile ? assets::showTitle() : "FANATICO - Glimmerkeep 2 release intro";
}

// The VGM's tag: the song's own texts, and the show they come from.
VgmTag recordingTag(const RecorderOptions& options, std::uint32_t frames, const std::string& date) {
    VgmTag tag = moduleTag(assets::showData.song.bytes, recorderProgram);
    tag.date = date;
    tag.game = showName(options);
    tag.notes = "The show's OPL2 register writes, frames 1 to " + std::to_string(frames) +
                " at 70 frames a second, as the show made them.";
    return tag;
}

// What a WAV of the run holds at most: its frames, the exit path and the
// resampler's tail.
std::uint64_t mostSoundSamples(const RecorderOptions& options) {
    return (std::uint64_t{options.frames} + wavSlackFrames) * options.wav.rateHz /
           virtualTime::framesPerSecond;
}

std::optional<PeriodicLoop> showSongPeriod() {
    return findPeriodicLoop(
        {assets::showData.song.bytes, assets::showData.song.bytes + assets::showData.song.size},
        RenderMode::frames, songLoopSearchTicks);
}

// Where the song becomes periodic, when the run writes a VGM of it.
std::optional<PeriodicLoop> songPeriod(const RecorderOptions& options) {
    return options.vgmFile && !options.noOpl ? showSongPeriod() : std::nullopt;
}

} // namespace

std::vector<NamedPath> recordingOutputs(const RecorderOptions& options) {
    std::vector<NamedPath> outputs = options.outputs();
    for (NamedPath& output : outputs) {
        if (output.option == "--png") {
            output.writes = [&options](const std::string& name) {
                return writesPng(options, name);
            };
        } else if (output.option == "--dump-assets") {
            output.writes = dumpsAsset;
        } else if (output.option == "--channels") {
            output.writes = writesChannelWav;
        } else if (output.option == "--vgm-pack") {
            output.writes = [tag = recordingTag(options, options.frames, options.releaseDate)](
                                const std::string& name) { return packWrites(tag, name); };
        }
    }
    return outputs;
}

bool planPackRun(RecorderOptions& options) {
    const auto period = showSongPeriod();
    if (!period) {
        reportError("no pass of the song repeats the one before within an hour: no pack");
        return false;
    }
    // The return is seen before the tick of the frame after.
    options.frames = static_cast<std::uint32_t>(frameOfTick(period->endTick + 1) - 1);
    options.vgmFile = packTrackPath(*options.vgmPack, recordingTag(options, options.frames, ""));
    return true;
}

Recording::Recording(const RecorderOptions& options)
    : options_(options), songLoop_(songPeriod(options), vgm_),
      progress_(recorderProgram, "frame", options.frames, {25, 1000}, !options.quiet) {
    if (options.wav.file || options.video.file) {
        sound_.emplace(options.wav.rateHz);
        sound_->renderer().hear(options.channels.heard());
    }
    progress_.showPace(static_cast<double>(virtualTime::framesPerSecond));
}

bool Recording::openFile(OutputFile& file, const std::optional<std::filesystem::path>& path) {
    if (!path) {
        return true;
    }
    if (!file.open(*path)) {
        reportError(file.error());
        return false;
    }
    partial_.addFile(file);
    return true;
}

bool Recording::openSound() {
    if (options_.wav.file) {
        const std::uint64_t mostSamples = mostSoundSamples(options_);
        if (!wav_.open(*options_.wav.file, options_.wav.rateHz, mostSamples)) {
            reportError(wav_.error());
            return false;
        }
        partial_.addFile(wav_.output());
    }
    if (options_.video.file) {
        std::string error;
        if (!video_.open(options_.video, options_.wav.rateHz, error)) {
            reportError(error);
            return false;
        }
        partial_.addFile(video_.output());
    }
    return true;
}

// The channels' WAVs and the scope's video, at the sound's rate.
bool Recording::openChannelOutputs() {
    if (options_.channels.folder) {
        const std::uint64_t mostSamples = mostSoundSamples(options_);
        channels_.emplace(options_.wav.rateHz, options_.channels.heard());
        if (!channels_->open(*options_.channels.folder, mostSamples, partial_)) {
            reportError(channels_->error());
            return false;
        }
    }
    if (options_.scope.file) {
        std::string error;
        scope_.emplace(assets::showData.song.bytes, options_.channels.heard());
        if (!scope_->open(options_.scope, options_.wav.rateHz, error)) {
            reportError(error);
            return false;
        }
        partial_.addFile(scope_->output());
    }
    return true;
}

bool Recording::open() {
    std::string error;
    if (options_.dumpAssetsDir && !dumpAssets(*options_.dumpAssetsDir, partial_)) {
        return false;
    }
    if (options_.pngDir) {
        if (!makeFolders(*options_.pngDir, partial_, error)) {
            reportError(error);
            return false;
        }
        // The PNGs are one file a frame: a failed run removes the ones it wrote.
        partial_.addUndo([this] { removePngs(); });
    }
    if (!openFile(frameHashes_, options_.frameHashesFile) ||
        !openFile(oplHashes_, options_.oplHashesFile)) {
        return false;
    }
    if (options_.vgmPack && !makeFolders(*options_.vgmPack, partial_, error)) {
        reportError(error);
        return false;
    }
    if (options_.vgmFile) {
        if (!vgm_.open(*options_.vgmFile, error)) {
            reportError(error);
            return false;
        }
        partial_.addFile(vgm_.output());
    }
    return openSound() && openChannelOutputs();
}

bool Recording::pngWanted(std::uint32_t frame) const { return ::pngWanted(options_, frame); }

void Recording::writePng(const Vga& vga) {
    std::string error;
    lastPngFrame_ = frame_;
    if (!writeIndexedPng(*options_.pngDir / frameFileName(frame_), vga.videoMemory(), vga.dac(),
                         frame_, recorderProgram, error)) {
        fail(error);
    }
}

void Recording::removePngs() const {
    for (std::uint32_t f = 1; f <= lastPngFrame_; ++f) {
        if (pngWanted(f)) {
            std::error_code notThere;
            std::filesystem::remove(*options_.pngDir / frameFileName(f), notThere);
        }
    }
}

void Recording::addVideoFrame(const Vga& vga) {
    std::string error;
    if (!video_.addFrame(vga.videoMemory(), vga.dac(), error)) {
        fail(error);
    }
}

void Recording::writeLine(OutputFile& file, const char* line, int size) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(line),
                                              static_cast<std::size_t>(size));
    if (!file.write(bytes)) {
        fail(file.error());
    }
}

void Recording::hashFrame(const Vga& vga) {
    char line[32];
    const int size = std::snprintf(line, sizeof line, "%06u %016llx\n", frame_,
                                   static_cast<unsigned long long>(frameHash(vga)));
    writeLine(frameHashes_, line, size);
}

// The OPL2 writes of one present (its frame's number) or of the exit
// path, as a line of the sound golden.
void Recording::hashOplWrites(const OplPort& opl, const char* label) {
    const std::vector<StampedOplWrite>& writes = opl.writes();
    char line[48];
    const int size = std::snprintf(line, sizeof line, "%-6s %4zu %016llx\n", label, writes.size(),
                                   static_cast<unsigned long long>(oplWritesHash(writes)));
    writeLine(oplHashes_, line, size);
}

// Each present takes the OPL2 writes stamped since the last one: into the
// sound, the channels and the scope, and into the VGM (when `intoVgm`) at
// the given sample (frame k's, the start-up's with frame 1's, at its first
// sample), with the channels not heard silenced.
void Recording::takeOplWrites(EmulatedPc& machine, std::uint64_t vgmSample, bool intoVgm) {
    if (sound_) {
        const std::span<const std::int16_t> samples =
            sound_->render(machine.opl.writes(), machine.now());
        if (options_.wav.file && !wav_.append(samples)) {
            fail(wav_.error());
        }
        std::string error;
        if (options_.video.file && !failed_ && !video_.addSound(samples, error)) {
            fail(error);
        }
    }
    renderChannelOutputs(machine);
    if (options_.vgmFile && intoVgm) {
        const ChannelSet heard = options_.channels.heard();
        for (const StampedOplWrite& w : machine.opl.writes()) {
            vgm_.write(vgmSample, w.reg, heardWriteValue(heard, w.reg, w.value));
        }
    }
    machine.opl.clearWrites();
}

void Recording::renderChannelOutputs(EmulatedPc& machine) {
    if (channels_ && !failed_ && !channels_->render(machine.opl.writes(), machine.now())) {
        fail(channels_->error());
    }
    std::string error;
    if (scope_ && !failed_ && !scope_->render(machine.opl.writes(), machine.now(), error)) {
        fail(error);
    }
}

void Recording::finishChannelOutputs(EmulatedPc& machine) {
    if (channels_ && !failed_ && !channels_->finish()) {
        fail(channels_->error());
    }
    std::string error;
    if (scope_ && !failed_ && !scope_->finish(machine.now(), error)) {
        fail(error);
    }
}

void Recording::presentFrame(EmulatedPc& machine) {
    ++frame_;
    if (frame_ == coverFrame) {
        cover_ = {machine.vga.videoMemory(), machine.vga.dac()};
    }
    if (options_.pngDir && !failed_ && pngWanted(frame_)) {
        writePng(machine.vga);
    }
    if (options_.video.file && !failed_) {
        addVideoFrame(machine.vga);
    }
    if (options_.frameHashesFile) {
        hashFrame(machine.vga);
    }
    if (options_.oplHashesFile) {
        char label[16];
        std::snprintf(label, sizeof label, "%06u", frame_);
        hashOplWrites(machine.opl, label);
    }
    takeOplWrites(machine, samplesPerFrame * (frame_ - 1), true);
    if (scope_) {
        scope_->instrumentsAt(machine.now(), introPlayerState());
    }
    // The next frame's FrameDivider ticks when the divider's count is at 1.
    if (playerVariables.dividerCount == 1) {
        songLoop_.beforeTick(introPlayerState(), samplesPerFrame * frame_);
    }
    if (vgm_.failed()) {
        fail(vgm_.error());
    }
    progress_.reached(frame_);
}

void Recording::finishSound() {
    const std::span<const std::int16_t> samples = sound_->finish();
    if (options_.wav.file && (!wav_.append(samples) || !wav_.close())) {
        fail(wav_.error());
    }
    std::string error;
    if (options_.video.file && (!video_.addSound(samples, error) || !video_.finish(error))) {
        fail(error);
    }
}

// A run that failed leaves no VGM: the writer removes an unfinished one.
void Recording::finishVgm() {
    const std::uint64_t end = samplesPerFrame * frame_;
    if (!vgm_.finish(end, recordingTag(options_, frame_, options_.releaseDate),
                     songLoop_.cameBackAt(end))) {
        fail(vgm_.error());
    }
}

void Recording::writePack() {
    std::string error;
    if (!writePackFiles(*options_.vgmPack, recordingTag(options_, frame_, options_.releaseDate),
                        {vgm_.totalSamples(), vgm_.loopSamples()}, cover_, recorderProgram,
                        partial_, error)) {
        fail(error);
    }
}

void Recording::closeList(OutputFile& file, const std::optional<std::filesystem::path>& path) {
    if (path && !failed_ && !file.close()) {
        fail(file.error());
    }
}

bool Recording::finish(EmulatedPc& machine) {
    if (options_.oplHashesFile) {
        hashOplWrites(machine.opl, "exit");
    }
    // A VGM that ends where the song comes back loops there: the exit's
    // silencing is no part of the song, and would cut every pass short.
    takeOplWrites(machine, samplesPerFrame * frame_,
                  !songLoop_.cameBackAt(samplesPerFrame * frame_));
    finishChannelOutputs(machine);
    if (sound_ && !failed_) {
        finishSound();
    }
    if (options_.vgmFile && !failed_) {
        finishVgm();
    }
    if (options_.vgmPack && !failed_) {
        writePack();
    }
    closeList(frameHashes_, options_.frameHashesFile);
    closeList(oplHashes_, options_.oplHashesFile);
    return !failed_;
}

bool Recording::keep() {
    std::string error;
    if (!partial_.keep(error)) {
        reportError(error);
        return false;
    }
    return true;
}

// The first write that fails stops the run at once; the run then counts
// as failed.
void Recording::fail(const std::string& message) {
    if (!failed_) {
        progress_.breakLine();
        reportError(message);
    }
    failed_ = true;
}

void Recording::reportVgm() const {
    const char* const file = options_.vgmFile->c_str();
    if (songLoop_.cameBackAt(samplesPerFrame * frame_)) {
        std::fprintf(stderr, "%s: OPL2 writes in %s, looping where the song comes back\n",
                     recorderProgram, file);
    } else if (songLoop_.cameBack()) {
        // The return is seen before the tick of the frame after.
        std::fprintf(stderr,
                     "%s: OPL2 writes in %s; the song comes back to its loop after frame "
                     "%llu, where a run of that many frames loops\n",
                     recorderProgram, file,
                     static_cast<unsigned long long>(songLoop_.firstReturn() / samplesPerFrame));
    } else if (!songLoop_.periodic() && !options_.noOpl) {
        std::fprintf(stderr,
                     "%s: OPL2 writes in %s, not looping: no pass of the song repeats the one "
                     "before within an hour\n",
                     recorderProgram, file);
    } else {
        std::fprintf(stderr, "%s: OPL2 writes in %s\n", recorderProgram, file);
    }
}

void Recording::report() const {
    if (options_.quiet) {
        return;
    }
    if (options_.pngDir) {
        std::fprintf(stderr, "%s: %u frames presented; PNGs in %s\n", recorderProgram, frame_,
                     options_.pngDir->c_str());
    }
    if (options_.wav.file) {
        std::fprintf(stderr, "%s: sound at %u Hz%s in %s\n", recorderProgram, options_.wav.rateHz,
                     wav_.isRf64() ? " (RF64, past 4 GiB)" : "", options_.wav.file->c_str());
    }
    if (options_.vgmFile) {
        reportVgm();
    }
    if (options_.scope.file) {
        std::fprintf(stderr, "%s: the song's oscilloscope, %u frames of show long, in %s\n",
                     recorderProgram, frame_, options_.scope.file->c_str());
    }
    if (options_.video.file) {
        std::fprintf(stderr, "%s: %u frames and their sound in %s\n", recorderProgram, frame_,
                     options_.video.file->c_str());
    }
}
