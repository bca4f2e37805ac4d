#include "host/recorder/recorderOptions.h"

#include <charconv>


const char* const recorderUsage =
    "usage: intro-record [options]\n"
    "\n"
    "Runs the intro headless on the emulated PC's virtual clock, as fast as\n"
    "it computes, and prints the exit message on standard output as the show\n"
    "does. The keyboard reports Esc at the last frame's read.\n"
    "\n"
    "  --frames N          frames to compose and present (default 956)\n"
    "  --png DIR           write each presented frame as DIR/frame-NNNNNN.png\n"
    "  --png-frames LIST   only these frames, e.g. 1,64,100-120 (needs --png)\n"
    "  --dump-assets DIR   write the show's stored data, one file each\n"
    "  --frame-hashes FILE one line per frame: its number and a 64-bit hash of\n"
    "                      video memory and the DAC (the golden test's form)\n"
    "  --wav FILE          write the OPL2's sound as 16-bit mono PCM WAV\n"
    "  --rate HZ|native    the sound's rate in the WAV and the video: 8000 to\n"
    "                      192000 (default 48000), or native for the chip's\n"
    "                      own 49716 Hz, not resampled\n"
    "  --vgm FILE          every OPL2 register write of the run as a VGM file:\n"
    "                      the start-up's first, then frame k's at sample\n"
    "                      630 x (k - 1) of 44100 Hz, the exit's after the last\n"
    "  --video FILE        the show as a video file with its sound, by the name's\n"
    "                      ending: .mkv, the lossless master (every frame at\n"
    "                      70 fps as its own 320 x 200 indexed picture, shown\n"
    "                      at 4:3, and FLAC sound at --rate); .mp4, to share\n"
    "                      (H.264 sharply scaled to 4:3, AAC sound)\n"
    "  --video-size WxH    the .mp4's size: 4:3, from 320x240 to 2880x2160\n"
    "                      (default 1440x1080)\n"
    "  --video-quality Q   the .mp4's encoding: draft, good (default) or best\n"
    "  --no-opl            run without an OPL2 card: the show is silent\n"
    "  --quiet             no progress on standard error\n"
    "  --help              this text\n";

namespace {

bool parseCount(const std::string& text, std::uint32_t& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size() && value > 0;
}

} // namespace

std::optional<RecorderOptions> parseRecorderOptions(const std::vector<std::string>& args,
                                                    std::string& error) {
    RecorderOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
            continue;
        }
        if (arg == "--no-opl") {
            options.noOpl = true;
            continue;
        }
        const bool takesValue = arg == "--frames" || arg == "--png" || arg == "--png-frames" ||
                                arg == "--dump-assets" || arg == "--frame-hashes" ||
                                WavOptions::isOption(arg) || arg == "--vgm" ||
                                VideoOptions::isOption(arg);
        if (!takesValue) {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (arg == "--frames") {
            if (!parseCount(value, options.frames)) {
                error = "--frames takes a whole number of frames, 1 or more, not \"" + value +
                        "\"";
                return std::nullopt;
            }
        } else if (arg == "--png") {
            options.pngDir = value;
        } else if (arg == "--png-frames") {
            std::string listError;
            options.pngFrames = FrameList::parse(value, listError);
            if (!options.pngFrames) {
                error = "--png-frames: " + listError;
                return std::nullopt;
            }
        } else if (arg == "--frame-hashes") {
            options.frameHashesFile = value;
        } else if (WavOptions::isOption(arg)) {
            if (!options.wav.take(arg, value, error)) {
                return std::nullopt;
            }
        } else if (arg == "--vgm") {
            options.vgmFile = value;
        } else if (VideoOptions::isOption(arg)) {
            if (!options.video.take(arg, value, error)) {
                return std::nullopt;
            }
        } else {
            options.dumpAssetsDir = value;
        }
    }
    if (options.pngFrames && !options.pngDir) {
        error = "--png-frames needs --png DIR to say where the frames go";
        return std::nullopt;
    }
    // The video's sound takes --rate too.
    if ((!options.video.file && !options.wav.complete("FILE", error)) ||
        !options.video.complete(options.wav.rateHz, error)) {
        return std::nullopt;
    }
    return options;
}
