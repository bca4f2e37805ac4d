#include "host/recorder/recorderOptions.h"

#include "host/cli/commandLine.h"
#include "host/vgm/vgmPack.h"

const char* const recorderUsage =
    "usage: intro-record [options]\n"
    "\n"
    "Runs the intro headless on the emulated PC's virtual clock, as fast as\n"
    "it computes, and prints the exit message on standard output as the show\n"
    "does (on standard error when an output goes to standard output). The\n"
    "keyboard reports Esc at the last frame's read. Each option's value may\n"
    "follow it or be joined to it by '=' (--frames=70); a FILE of - is\n"
    "standard output. Every output is checked before the run starts, and a\n"
    "run that fails removes what it wrote.\n"
    "\n"
    "  --frames N          frames to compose and present (default 956)\n"
    "  --png DIR           write each presented frame as DIR/frame-NNNNNN.png\n"
    "  --png-frames LIST   only these frames, e.g. 1,64,100-120 (needs --png)\n"
    "  --data FILE         show the data of this show-data file (intro-make's)\n"
    "  --dump-assets DIR   write the show's stored data, one file each\n"
    "  --frame-hashes FILE one line per frame: its number and a 64-bit hash of\n"
    "                      video memory and the DAC (the golden test's form)\n"
    "  --opl-hashes FILE   one line per frame: its number, the count of OPL2\n"
    "                      register writes it made and a 64-bit hash of them,\n"
    "                      then the exit's (the sound golden's form)\n"
    "  --wav FILE          write the OPL2's sound as 16-bit mono PCM WAV (RF64\n"
    "                      when it is too long for a WAV's 4 GiB)\n"
    "  --rate HZ|native    the sound's rate in the WAV and the video: 8000 to\n"
    "                      192000 (default 48000), or native for the chip's\n"
    "                      own 49716 Hz, not resampled\n"
    "  --channels DIR      each of the nine channels alone as DIR/channel-1.wav\n"
    "                      to channel-9.wav, at --rate, as long as --wav; the\n"
    "                      nine add up to the mix but for the DAC's rounding\n"
    "  --scope FILE        the song as an oscilloscope video: nine traces, one\n"
    "                      a channel, each with its number and instrument, at\n"
    "                      60 pictures a second, 1920 x 1080, over the mix at\n"
    "                      --rate; .mp4 (H.264, AAC) or .mkv (PNG, FLAC)\n"
    "  --mute LIST         leave these channels (1 to 9, e.g. 2,7-9) out of\n"
    "                      every sound output: WAV, videos, channels, VGM\n"
    "  --solo LIST         let only these channels be heard (with --mute, less\n"
    "                      those); --solo 3 sounds as channels/channel-3.wav\n"
    "  --vgm FILE          every OPL2 register write of the run as a VGM file:\n"
    "                      the start-up's first, then frame k's at sample\n"
    "                      630 x (k - 1) of 44100 Hz, the exit's after the last;\n"
    "                      gzipped when FILE ends in .vgz; it loops when the\n"
    "                      run ends where the song comes back (--frames 3392),\n"
    "                      without the exit's writes\n"
    "  --vgm-pack DIR      a VGM pack of the show's song in DIR: \"01 NAME.vgz\"\n"
    "                      (NAME the song's), the song up to where it repeats and one\n"
    "                      looped pass (the run's length), with the playlist\n"
    "                      (.m3u), the tags (.txt) and frame 400 as the cover\n"
    "                      (.png); the same bytes on every run\n"
    "  --release-date D    the release date for the tags: yyyy/mm/dd, yyyy/mm\n"
    "                      or yyyy (with --vgm or --vgm-pack)\n"
    "  --video FILE        the show as a video file with its sound, by the name's\n"
    "                      ending: .mkv, the lossless master (every frame at\n"
    "                      70 fps as its own 320 x 200 indexed picture, shown\n"
    "                      at 4:3, and FLAC sound at --rate); .mp4, to share\n"
    "                      (H.264 sharply scaled to 4:3, AAC sound)\n"
    "  --video-size WxH    the .mp4's size: 4:3, from 320x240 to 2880x2160\n"
    "                      (default 1440x1080)\n"
    "  --video-quality Q   the .mp4's encoding: draft, good (default) or best\n"
    "  --for-sites         the .mp4 as video sites advise for an upload: 60 fps\n"
    "                      (the picture due at each 1/60 s: one in seven is\n"
    "                      dropped, evenly), 2880x2160, 53 Mbps, stereo AAC at\n"
    "                      48 kHz\n"
    "  --no-opl            run without an OPL2 card: the show is silent\n"
    "  -q, --quiet         no progress on standard error\n"
    "  -h, --help          this text\n"
    "  --version           the program's name and version\n";

namespace {

constexpr KnownOption recorderKnownOptions[] = {
    helpOption,
    versionOption,
    {"--quiet", false, "-q"},
    {"--no-opl"},
    {"--frames", true},
    {"--png", true},
    {"--png-frames", true},
    {"--data", true},
    {"--dump-assets", true},
    {"--frame-hashes", true},
    {"--opl-hashes", true},
    WavOptions::knownOptions[0],
    WavOptions::knownOptions[1],
    ChannelOptions::knownOptions[0],
    ChannelOptions::knownOptions[1],
    ChannelOptions::knownOptions[2],
    {"--vgm", true},
    {"--video", true},
    {"--video-size", true},
    {"--video-quality", true},
    {"--for-sites"},
    {"--scope", true},
    {"--vgm-pack", true},
    {"--release-date", true},
};

bool parseCount(const std::string& text, std::uint32_t& value) {
    const auto count = parseWholeNumber(text);
    if (!count || *count == 0 || *count > UINT32_MAX) {
        return false;
    }
    value = static_cast<std::uint32_t>(*count);
    return true;
}

// A folder option's value: standard output is no folder.
bool takeFolder(const Argument& a, std::optional<std::filesystem::path>& folder,
                std::string& error) {
    if (a.value == standardStreamName || a.value.empty()) {
        error = a.option + " takes a folder, not \"" + a.value + "\"";
        return false;
    }
    folder = a.value;
    return true;
}

// One argument into `options`; false, with the reason in `error`, when it
// cannot be taken.
bool takeArgument(const Argument& a, RecorderOptions& options, std::string& error) {
    const std::string& value = a.value;
    bool taken = true;
    if (a.option.empty()) {
        error = "\"" + value + "\" is not an option; the recorder takes no file names";
        return false;
    } else if (a.option == helpOption.name) {
        options.help = true;
    } else if (a.option == versionOption.name) {
        options.version = true;
    } else if (a.option == "--quiet") {
        options.quiet = true;
    } else if (a.option == "--no-opl") {
        options.noOpl = true;
    } else if (a.option == "--frames") {
        taken = parseCount(value, options.frames);
        options.framesGiven = true;
        if (!taken) {
            error = "--frames takes a whole number of frames, 1 or more, not \"" + value + "\"";
        }
    } else if (a.option == "--png") {
        taken = takeFolder(a, options.pngDir, error);
    } else if (a.option == "--data") {
        options.dataFile = value;
    } else if (a.option == "--dump-assets") {
        taken = takeFolder(a, options.dumpAssetsDir, error);
    } else if (a.option == "--png-frames") {
        std::string listError;
        options.pngFrames = FrameList::parse(value, listError);
        taken = options.pngFrames.has_value();
        if (!taken) {
            error = "--png-frames: " + listError;
        }
    } else if (a.option == "--frame-hashes") {
        options.frameHashesFile = value;
    } else if (a.option == "--opl-hashes") {
        options.oplHashesFile = value;
    } else if (WavOptions::isOption(a.option)) {
        taken = options.wav.take(a.option, value, error);
    } else if (ChannelOptions::isOption(a.option)) {
        taken = options.channels.take(a.option, value, error);
    } else if (a.option == "--vgm-pack") {
        taken = takeFolder(a, options.vgmPack, error);
    } else if (a.option == "--release-date") {
        const auto date = parseReleaseDate(value, error);
        taken = date.has_value();
        options.releaseDate = date.value_or("");
    } else if (a.option == "--scope") {
        taken = options.scope.take(value, error);
    } else if (VideoOptions::isOption(a.option)) {
        taken = options.video.take(a.option, value, error);
    } else {
        options.vgmFile = value;
    }
    return taken;
}

// The pack, the channels and the release date against the rest.
bool checkListening(const RecorderOptions& options, std::string& error) {
    if (options.vgmPack && (options.vgmFile || options.framesGiven || options.noOpl)) {
        error = std::string(options.vgmFile       ? "--vgm"
                            : options.framesGiven ? "--frames"
                                                  : "--no-opl") +
                " does not go with --vgm-pack, whose run is the song up to where it repeats and "
                "one looped pass";
        return false;
    }
    const bool soundOutput = options.wav.file || options.video.file || options.channels.folder ||
                             options.scope.file || options.vgmFile || options.vgmPack;
    if ((options.channels.solo || options.channels.mute) && !soundOutput) {
        error = std::string(options.channels.solo ? "--solo" : "--mute") +
                " chooses the channels of a sound output: --wav, --video, --scope, --channels, "
                "--vgm or --vgm-pack";
        return false;
    }
    return releaseDateHasUse(options.releaseDate, options.vgmFile || options.vgmPack, error);
}

// The frames and the sound's rate against the outputs that take them.
bool checkOutputs(const RecorderOptions& options, std::string& error) {
    if (options.pngFrames && !options.pngDir) {
        error = "--png-frames needs --png DIR to say where the frames go";
        return false;
    }
    if (options.pngFrames && options.pngFrames->last() > options.frames) {
        error = "--png-frames asks for frame " + std::to_string(options.pngFrames->last()) +
                ", past the run's last frame " + std::to_string(options.frames) + " (--frames)";
        return false;
    }
    // The videos' and the channels' sound take --rate too, so a rate alone
    // names every output that takes it.
    const bool soundBesideWav = options.video.file || options.channels.folder || options.scope.file;
    if ((!soundBesideWav &&
         !options.wav.complete("FILE, --video FILE, --channels DIR or --scope FILE", error)) ||
        !options.video.complete(options.wav.rateHz, error) ||
        !options.scope.complete(options.wav.rateHz, error)) {
        return false;
    }
    return true;
}

} // namespace

std::vector<NamedPath> RecorderOptions::outputs() const {
    std::vector<NamedPath> paths;
    auto add = [&paths](const char* option, const auto& path, NamedPath::Kind kind) {
        if (path) {
            paths.push_back({option, *path, kind});
        }
    };
    add("--png", pngDir, NamedPath::Kind::folder);
    add("--dump-assets", dumpAssetsDir, NamedPath::Kind::folder);
    add("--frame-hashes", frameHashesFile, NamedPath::Kind::file);
    add("--opl-hashes", oplHashesFile, NamedPath::Kind::file);
    add("--wav", wav.file, NamedPath::Kind::file);
    add("--channels", channels.folder, NamedPath::Kind::folder);
    add("--vgm-pack", vgmPack, NamedPath::Kind::folder);
    if (!vgmPack) {
        add("--vgm", vgmFile, NamedPath::Kind::file);
    }
    add("--video", video.file, NamedPath::Kind::file);
    add("--scope", scope.file, NamedPath::Kind::file);
    return paths;
}

std::optional<RecorderOptions> parseRecorderOptions(const std::vector<std::string>& args,
                                                    std::string& error) {
    const auto arguments = splitArguments(args, recorderKnownOptions, error);
    if (!arguments) {
        return std::nullopt;
    }
    RecorderOptions options;
    for (const Argument& a : *arguments) {
        if (!takeArgument(a, options, error)) {
            return std::nullopt;
        }
    }
    if (options.help || options.version) {
        return options;
    }
    if (!checkListening(options, error) || !checkOutputs(options, error)) {
        return std::nullopt;
    }
    return options;
}
