// dos-capture-check: the notes of a DOS run, from DOSBox's raw OPL
// capture, against the host's VGM of the same song, and the pace DOS kept.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/dos/oplCapture.h"

namespace {

constexpr int matches = 0;
constexpr int mismatch = 1;
constexpr int badUse = 2;
constexpr std::size_t defaultMinNotes = 50;
// The host runs the show at exactly 70 frames per second.
constexpr double hostFramesPerSecond = 70;

const char* const usage =
    "usage: dos-capture-check --dro CAPTURE.dro --vgm HOST.vgm [--min-notes N]\n"
    "                         [--speed-tolerance PERCENT]\n"
    "\n"
    "Checks the notes of a DOS run, recorded by DOSBox as a raw OPL capture\n"
    "(Ctrl+Alt+F7, DRO 2.0), against the host's VGM of the same song: from\n"
    "the first key-on of each on, every key-on of the capture must equal the\n"
    "host's at the same place, channel, block, F-number and the channel's\n"
    "voice registers. The host's VGM must reach at least as far.\n"
    "\n"
    "Prints the notes matched and the speed: the host's time over DOS's time\n"
    "for the same notes, also given as frames per second (70 x that ratio).\n"
    "\n"
    "  --dro FILE                the DOSBox capture\n"
    "  --vgm FILE                the host's recording (intro-record or amdplay --vgm)\n"
    "  --min-notes N             key-ons the capture must hold (default 50)\n"
    "  --speed-tolerance PERCENT also fail when the speed is off 1 by more\n"
    "  --help                    this text\n"
    "\n"
    "Exit status: 0 the notes match, 1 they differ or too few or the speed is\n"
    "off, 2 bad use or an unreadable file.\n";

struct Options {
    std::string dro;
    std::string vgm;
    std::size_t minNotes = defaultMinNotes;
    std::optional<double> speedTolerancePercent;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "dos-capture-check: %s\n", message.c_str());
    return badUse;
}

bool parseNumber(const std::string& text, std::size_t& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

bool parsePercent(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && value >= 0 && value <= 100;
}

std::optional<OplCapture> load(const std::string& path,
                               std::optional<OplCapture> (*read)(const std::vector<std::uint8_t>&,
                                                                 std::string&)) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path);
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    auto capture = read(bytes, error);
    if (!capture) {
        fail(path + ": " + error);
    }
    return capture;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return matches;
        }
        if (arg != "--dro" && arg != "--vgm" && arg != "--min-notes" &&
            arg != "--speed-tolerance") {
            return fail("unknown argument " + arg + " (see --help)");
        }
        if (i + 1 >= args.size()) {
            return fail(arg + " needs a value");
        }
        const std::string& value = args[++i];
        if (arg == "--dro") {
            options.dro = value;
        } else if (arg == "--vgm") {
            options.vgm = value;
        } else if (arg == "--min-notes") {
            if (!parseNumber(value, options.minNotes)) {
                return fail("--min-notes takes a whole number, not \"" + value + "\"");
            }
        } else {
            double percent = 0;
            if (!parsePercent(value, percent)) {
                return fail("--speed-tolerance takes a percentage from 0 to 100, not \"" + value +
                            "\"");
            }
            options.speedTolerancePercent = percent;
        }
    }
    if (options.dro.empty() || options.vgm.empty()) {
        return fail("needs both --dro and --vgm (see --help)");
    }
    const auto dos = load(options.dro, readDro);
    const auto host = load(options.vgm, readVgm);
    if (!dos || !host) {
        return badUse;
    }

    const KeyOnComparison result = compareKeyOns(*dos, *host);
    std::printf("notes matched: %zu of the capture's %zu (the host's recording has %zu)\n",
                result.matched, result.dosKeyOns, result.hostKeyOns);
    if (result.speedRatio) {
        std::printf("speed: %.5f of the host's, %.3f frames per second\n", *result.speedRatio,
                    hostFramesPerSecond * *result.speedRatio);
    }
    int status = matches;
    if (result.mismatch) {
        std::printf("MISMATCH: %s\n", result.mismatch->c_str());
        status = mismatch;
    }
    if (result.matched < options.minNotes) {
        std::printf("TOO FEW: %zu notes matched, %zu wanted\n", result.matched, options.minNotes);
        status = mismatch;
    }
    if (options.speedTolerancePercent) {
        const double tolerance = *options.speedTolerancePercent / 100;
        if (!result.speedRatio) {
            std::printf("NO SPEED: the matched notes span no time\n");
            status = mismatch;
        } else if (*result.speedRatio < 1 - tolerance || *result.speedRatio > 1 + tolerance) {
            std::printf("SPEED OFF: %.5f is more than %g %% from 1\n", *result.speedRatio,
                        *options.speedTolerancePercent);
            status = mismatch;
        }
    }
    return status;
}
