#include "tests/dos/oplCapture.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "host/vgm/vgmFormat.h"
#include "opl2/registers.h"

namespace {

std::uint32_t u16At(const std::vector<std::uint8_t>& f, std::size_t at) {
    return static_cast<std::uint32_t>(f[at] | f[at + 1] << 8);
}

std::uint32_t u32At(const std::vector<std::uint8_t>& f, std::size_t at) {
    return u16At(f, at) | u16At(f, at + 2) << 16;
}

std::string hex(std::size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%02zX", value);
    return text;
}

// A file that begins with `signature` and holds at least `headerBytes`.
bool hasHeader(const std::vector<std::uint8_t>& file, std::string_view signature,
               std::size_t headerBytes, const char* kind, std::string& error) {
    if (file.size() < signature.size() ||
        !std::equal(signature.begin(), signature.end(), file.begin())) {
        error =
            std::string("not ") + kind + " (no \"" + std::string(signature) + "\" at the start)";
        return false;
    }
    if (file.size() < headerBytes) {
        error = "the header is cut short: " + std::to_string(file.size()) + " bytes";
        return false;
    }
    return true;
}

// DOSBox's raw OPL capture, version 2.0, as DOSBox 0.74 writes it. All
// numbers little-endian:
//   0x00  8  "DBRAWOPL"
//   0x08  2  major version, 2      0x0A  2  minor version, 0
//   0x0C  4  number of (code, value) pairs in the body
//   0x10  4  length in milliseconds
//   0x14  1  hardware: 0 OPL2, 1 two OPL2, 2 OPL3
//   0x15  1  format, 0: the pairs interleaved
//   0x16  1  compression, 0: none
//   0x17  1  short-delay code: wait value + 1 ms
//   0x18  1  long-delay code: wait (value + 1) x 256 ms
//   0x19  1  length n of the code map, at most 128
//   0x1A  n  code map: entry i is the register that code i writes
// Every other code writes its value to register map[code & 0x7F]; bit 7
// set means the second chip (OPL3: the upper register bank).
// What DOSBox 0.74 puts in it: the capture begins at the first key-on, and
// first lists every register of both banks as its chip holds it (key bits
// clear). An OPL2 machine has no second bank: what DOSBox lists there is
// whatever its memory held, and the hardware byte says OPL3 because of it.
// Writes that leave a register as it was are left out.
namespace dro {
constexpr std::string_view signature = "DBRAWOPL";
constexpr std::size_t majorVersionField = 0x08;
constexpr std::size_t minorVersionField = 0x0A;
constexpr std::size_t pairCountField = 0x0C;
constexpr std::size_t formatField = 0x15;
constexpr std::size_t compressionField = 0x16;
constexpr std::size_t shortDelayField = 0x17;
constexpr std::size_t longDelayField = 0x18;
constexpr std::size_t codeMapLengthField = 0x19;
constexpr std::size_t codeMapField = 0x1A;
constexpr std::size_t pairBytes = 2;
constexpr std::uint32_t majorVersion = 2;
constexpr std::uint32_t minorVersion = 0;
constexpr std::size_t longestCodeMap = 128;
constexpr std::uint8_t secondBankBit = 0x80;
constexpr std::uint64_t longDelayMs = 256;
constexpr std::uint32_t ticksPerSecond = 1000;
} // namespace dro

// The subset of VGM 1.51 that our VgmWriter writes (host/vgm/vgmFormat.h):
// a YM3812 and its register writes, waits in samples of 44100 Hz, and the
// end mark. A file is read when it holds the header up to the YM3812 clock.
constexpr std::size_t vgmHeaderBytes = vgm::ym3812ClockField + 4;

using namespace opl2::bit;
constexpr std::uint8_t keyBlockFirst = opl2::reg::keyBlock;
constexpr std::uint8_t keyBlockLast = keyBlockFirst + oplChannels - 1;
constexpr std::uint8_t keyBit = keyOn;
constexpr std::size_t oplRegisters = 256;
constexpr std::uint8_t fnumberLowBase = opl2::reg::fnumberLow;
constexpr std::uint8_t connectionBase = opl2::reg::feedbackConnection;
constexpr std::array<std::uint8_t, operatorRegisterRows> operatorRowBases = {
    opl2::reg::characteristic, opl2::reg::levels, opl2::reg::attackDecay, opl2::reg::sustainRelease,
    opl2::reg::waveform};

std::string describe(const KeyOn& k, std::uint32_t ticksPerSecond) {
    char text[96];
    std::snprintf(text, sizeof text, "channel %d block %d F-number %d at %.3f s", k.channel,
                  k.block, k.fnumber,
                  static_cast<double>(k.tick) / static_cast<double>(ticksPerSecond));
    return text;
}

std::optional<std::string> voiceDifference(const KeyOn& dos, const KeyOn& host) {
    const auto numbers = voiceRegisterNumbers(dos.channel);
    for (std::size_t i = 0; i < voiceRegisters; ++i) {
        if (dos.voice[i] != host.voice[i]) {
            return "register " + hex(numbers[i]) + " is " + hex(dos.voice[i]) + " in DOS, " +
                   hex(host.voice[i]) + " on the host";
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<OplCapture> readDro(const std::vector<std::uint8_t>& file, std::string& error) {
    using namespace dro;
    if (!hasHeader(file, signature, codeMapField, "a DOSBox raw OPL capture", error)) {
        return std::nullopt;
    }
    const std::uint32_t major = u16At(file, majorVersionField);
    const std::uint32_t minor = u16At(file, minorVersionField);
    if (major != majorVersion || minor != minorVersion) {
        error =
            "version " + std::to_string(major) + "." + std::to_string(minor) + "; only 2.0 is read";
        return std::nullopt;
    }
    if (file[formatField] != 0 || file[compressionField] != 0) {
        error = "only interleaved, uncompressed pairs are read (format " +
                std::to_string(file[formatField]) + ", compression " +
                std::to_string(file[compressionField]) + ")";
        return std::nullopt;
    }
    const std::size_t mapLength = file[codeMapLengthField];
    if (mapLength > longestCodeMap) {
        error = "a code map of " + std::to_string(mapLength) + " entries, more than 128";
        return std::nullopt;
    }
    const std::size_t body = codeMapField + mapLength;
    const std::uint64_t pairs = u32At(file, pairCountField);
    if (file.size() < body || (file.size() - body) / pairBytes < pairs) {
        error = "cut short: the header promises " + std::to_string(pairs) +
                " pairs, the file holds " +
                std::to_string(file.size() < body ? 0 : (file.size() - body) / pairBytes);
        return std::nullopt;
    }
    OplCapture capture{ticksPerSecond, {}};
    std::uint64_t ms = 0;
    for (std::size_t at = body; at < body + pairBytes * pairs; at += pairBytes) {
        const std::uint8_t code = file[at];
        const std::uint8_t value = file[at + 1];
        if (code == file[shortDelayField]) {
            ms += value + 1u;
        } else if (code == file[longDelayField]) {
            ms += (value + 1u) * longDelayMs;
        } else if ((code & secondBankBit) == 0) {
            if (code >= mapLength) {
                error = "code " + hex(code) + " at offset " + hex(at) + " is past the code map";
                return std::nullopt;
            }
            capture.writes.push_back({ms, file[codeMapField + code], value});
        }
    }
    return capture;
}

std::optional<OplCapture> readVgm(const std::vector<std::uint8_t>& file, std::string& error) {
    using namespace vgm;
    if (!hasHeader(file, signature, vgmHeaderBytes, "a VGM file", error)) {
        return std::nullopt;
    }
    if (u32At(file, versionField) < version || u32At(file, ym3812ClockField) == 0) {
        error = "no YM3812 in this VGM file";
        return std::nullopt;
    }
    OplCapture capture{samplesPerSecond, {}};
    std::uint64_t sample = 0;
    std::size_t at = dataOffsetField + u32At(file, dataOffsetField);
    auto need = [&](std::size_t bytes) {
        if (at + bytes <= file.size()) {
            return true;
        }
        error = "cut short: the command at offset " + hex(at) + " runs past the end";
        return false;
    };
    while (need(1)) {
        const std::uint8_t command = file[at];
        if (command == endOfData) {
            return capture;
        }
        if (command == writeYm3812) {
            if (!need(3)) {
                return std::nullopt;
            }
            capture.writes.push_back({sample, file[at + 1], file[at + 2]});
            at += 3;
        } else if (command == waitSamples) {
            if (!need(3)) {
                return std::nullopt;
            }
            sample += u16At(file, at + 1);
            at += 3;
        } else if (command == waitSixtieth || command == waitFiftieth) {
            sample += command == waitSixtieth ? sixtiethSamples : fiftiethSamples;
            at += 1;
        } else if (command >= waitShortFirst && command <= waitShortLast) {
            sample += command - waitShortFirst + 1u;
            at += 1;
        } else {
            error = "command " + hex(command) + " at offset " + hex(at) +
                    " is not a YM3812 write, a wait or the end";
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::array<std::uint8_t, voiceRegisters> voiceRegisterNumbers(int channel) {
    std::array<std::uint8_t, voiceRegisters> numbers{};
    for (std::size_t row = 0; row < operatorRegisterRows; ++row) {
        numbers[2 * row] = opl2::reg::operatorRegister(operatorRowBases[row], channel, 0);
        numbers[2 * row + 1] = opl2::reg::operatorRegister(operatorRowBases[row], channel, 1);
    }
    numbers[voiceRegisters - 1] = static_cast<std::uint8_t>(connectionBase + channel);
    return numbers;
}

std::vector<KeyOn> keyOns(const OplCapture& capture) {
    std::array<std::uint8_t, oplRegisters> registers{};
    std::vector<KeyOn> notes;
    for (const TimedOplWrite& w : capture.writes) {
        const std::uint8_t before = registers[w.reg];
        registers[w.reg] = w.value;
        if (w.reg < keyBlockFirst || w.reg > keyBlockLast || (before & keyBit) != 0 ||
            (w.value & keyBit) == 0) {
            continue;
        }
        const int channel = w.reg - keyBlockFirst;
        KeyOn k{w.tick,
                channel,
                (w.value >> blockShift) & blockMask,
                ((w.value & fnumberHighMask) << fnumberHighShift) |
                    registers[static_cast<std::size_t>(fnumberLowBase + channel)],
                {}};
        const auto numbers = voiceRegisterNumbers(channel);
        for (std::size_t i = 0; i < voiceRegisters; ++i) {
            k.voice[i] = registers[numbers[i]];
        }
        notes.push_back(k);
    }
    return notes;
}

KeyOnComparison compareKeyOns(const OplCapture& dos, const OplCapture& host) {
    const std::vector<KeyOn> dosNotes = keyOns(dos);
    const std::vector<KeyOn> hostNotes = keyOns(host);
    KeyOnComparison result;
    result.dosKeyOns = dosNotes.size();
    result.hostKeyOns = hostNotes.size();
    for (std::size_t i = 0; i < dosNotes.size(); ++i) {
        const KeyOn& d = dosNotes[i];
        const std::string number = "key-on " + std::to_string(i + 1);
        if (i >= hostNotes.size()) {
            result.mismatch = number + " (" + describe(d, dos.ticksPerSecond) +
                              ") is past the host's last: record the host longer";
            break;
        }
        const KeyOn& h = hostNotes[i];
        if (d.channel != h.channel || d.block != h.block || d.fnumber != h.fnumber) {
            result.mismatch = number + " differs: DOS " + describe(d, dos.ticksPerSecond) +
                              ", host " + describe(h, host.ticksPerSecond);
            break;
        }
        if (const auto difference = voiceDifference(d, h)) {
            result.mismatch = number + " (" + describe(d, dos.ticksPerSecond) +
                              ") has another voice: " + *difference;
            break;
        }
        result.matched = i + 1;
    }
    if (result.matched >= 2) {
        const std::size_t last = result.matched - 1;
        const auto span = [](const std::vector<KeyOn>& notes, std::size_t end,
                             std::uint32_t ticksPerSecond) {
            return static_cast<double>(notes[end].tick - notes[0].tick) /
                   static_cast<double>(ticksPerSecond);
        };
        const double dosSpan = span(dosNotes, last, dos.ticksPerSecond);
        if (dosSpan > 0) {
            result.speedRatio = span(hostNotes, last, host.ticksPerSecond) / dosSpan;
        }
    }
    return result;
}
