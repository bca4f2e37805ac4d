// OPL2 register logs from two sources in one form: DOSBox's raw OPL
// capture (DRO 2.0, taken from a real DOS build of the intro) and the VGM
// files that our recorder and amdplay write. From either, the notes: every
// key-on with its pitch and the voice its channel had at that moment, so a
// DOS run can be checked note for note against the host's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TimedOplWrite {
    std::uint64_t tick; // in the capture's own unit, see ticksPerSecond
    std::uint8_t reg;
    std::uint8_t value;
    bool operator==(const TimedOplWrite&) const = default;
};

struct OplCapture {
    std::uint32_t ticksPerSecond; // 1000 for a DRO, 44100 for a VGM
    std::vector<TimedOplWrite> writes;
};

// Both readers give nullopt and a message naming the fault and its byte
// offset for a file that is not of their format, of another version, or cut
// short.
std::optional<OplCapture> readDro(const std::vector<std::uint8_t>& file, std::string& error);
std::optional<OplCapture> readVgm(const std::vector<std::uint8_t>& file, std::string& error);

inline constexpr int oplChannels = 9;
inline constexpr std::size_t operatorRegisterRows = 5; // 0x20, 0x40, 0x60, 0x80, 0xE0
// A channel's sound apart from its pitch: the five registers of each of its
// two operators, then its feedback/connection register 0xC0 + channel.
inline constexpr std::size_t voiceRegisters = 2 * operatorRegisterRows + 1;
using OplVoice = std::array<std::uint8_t, voiceRegisters>;
// The register behind each entry of an OplVoice of `channel`.
std::array<std::uint8_t, voiceRegisters> voiceRegisterNumbers(int channel);

struct KeyOn {
    std::uint64_t tick;
    int channel;
    int block;
    int fnumber;
    OplVoice voice;
};

// Replays the writes into a register file that starts all zero. A key-on is
// a write to 0xB0..0xB8 that sets the key bit (5) where it was clear: a
// note started afresh or re-triggered by a key-off before it. A write that
// leaves the bit set is a pitch change, not a note.
std::vector<KeyOn> keyOns(const OplCapture& capture);

struct KeyOnComparison {
    std::size_t dosKeyOns = 0;
    std::size_t hostKeyOns = 0;
    std::size_t matched = 0;             // the DOS run's key-ons equal to the host's
    std::optional<std::string> mismatch; // the first difference, if any
    // The host's time from the first to the last matched key-on over the DOS
    // run's time for the same notes: 1 when DOS keeps the host's pace;
    // nullopt when the matched notes span no time.
    std::optional<double> speedRatio;
};

// Key-on i of the DOS run against key-on i of the host, from the first
// key-on of each on, until the DOS run's end: channel, block, F-number and
// voice must be equal. The host's recording must be at least as long.
// The voices can agree only where the DOS program has written every register
// before its first note, as the player's reset does: DOSBox's capture lists
// the registers never written as whatever its memory held.
KeyOnComparison compareKeyOns(const OplCapture& dos, const OplCapture& host);
