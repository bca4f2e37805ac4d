#include "host/modplayer/amdplayOptions.h"

#include <cstdlib>

const char* const amdplayUsage =
    "usage: amdplay --check FILE\n"
    "       amdplay FILE --vgm OUT [--seconds S] [--mode frames|timer]\n"
    "       amdplay FILE --wav OUT [--rate HZ|native] [--seconds S] [--mode frames|timer]\n"
    "       amdplay FILE [--seconds S] [--mode frames|timer]\n"
    "\n"
    "Checks a packed AMD module against every limit of the format and plays\n"
    "it through the intro's player on the emulated PC: into a file, or with\n"
    "no output file through the speakers, until Ctrl+C.\n"
    "\n"
    "  --check FILE   validate FILE and print its summary: title, author, song\n"
    "                 length, patterns, tracks, instruments and commands used,\n"
    "                 and the play time of one pass at the intro's tick rate.\n"
    "                 An invalid file gets one line naming the broken limit\n"
    "                 and its byte offset, and exit status 2\n"
    "  --vgm OUT      write the OPL2 register writes as a VGM file (YM3812),\n"
    "                 gzipped when OUT ends in .vgz; one whole pass loops\n"
    "  --wav OUT      write the sound through the chip model as a 16-bit mono\n"
    "                 WAV file (with --vgm, both are written)\n"
    "  --rate R       the WAV's sample rate: 8000 to 192000 (default 48000), or\n"
    "                 native for the chip's own 49716 Hz\n"
    "  --seconds S    how long to play (default: one pass of the song into a\n"
    "                 file; on the speakers, until Ctrl+C)\n"
    "  --mode M       frames: two ticks per three 70 Hz frames, as the intro\n"
    "                 plays (default); timer: the player's own 50 Hz timer\n"
    "                 interrupt, which honours the song's tempo commands\n"
    "  --help         this text\n";

namespace {

constexpr double maxSeconds = 24 * 60 * 60;

bool parseSeconds(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && value > 0 && value <= maxSeconds;
}

} // namespace

std::optional<AmdplayOptions> parseAmdplayOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
    AmdplayOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        }
        const bool takesValue = arg == "--check" || arg == "--vgm" || WavOptions::isOption(arg) ||
                                arg == "--seconds" || arg == "--mode";
        if (!takesValue) {
            if (arg.rfind("--", 0) == 0 || !options.module.empty()) {
                error = arg.rfind("--", 0) == 0 ? "unknown option " + arg : "one module file only";
                return std::nullopt;
            }
            options.module = arg;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (arg == "--check") {
            if (!options.module.empty()) {
                error = "one module file only";
                return std::nullopt;
            }
            options.check = true;
            options.module = value;
        } else if (arg == "--vgm") {
            options.vgmFile = value;
        } else if (WavOptions::isOption(arg)) {
            if (!options.wav.take(arg, value, error)) {
                return std::nullopt;
            }
        } else if (arg == "--seconds") {
            double s = 0;
            if (!parseSeconds(value, s)) {
                error = "--seconds takes a time above 0, up to a day, not \"" + value + "\"";
                return std::nullopt;
            }
            options.seconds = s;
        } else if (value == "frames" || value == "timer") {
            options.mode = value == "frames" ? RenderMode::frames : RenderMode::timer;
        } else {
            error = "--mode is frames or timer, not \"" + value + "\"";
            return std::nullopt;
        }
    }
    if (options.module.empty()) {
        error = "no module file given";
        return std::nullopt;
    }
    if (!options.wav.complete("OUT", error)) {
        return std::nullopt;
    }
    return options;
}
