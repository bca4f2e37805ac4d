// The embedded song keeps a fixed set of figures: its order list, pattern
// and track counts, the byte count, the commands and instruments it uses and
// what its first row does. The checks read the packed image, so they hold
// whatever the text source looks like, and a broken figure stops the build
// with its name.
#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/amdLayout.h"
#include "tools/assetc/compilers.h"

namespace assetc {

namespace {

using namespace amdLayout;

constexpr std::size_t moduleBytes = 5657;
constexpr std::array<std::uint8_t, 7> playedOrders = {0, 1, 0, 1, 2, 3, 4};
constexpr std::array<std::uint8_t, 2> unplayedOrders = {4, 2};
constexpr std::uint8_t lastPatternNumber = 4;
constexpr std::size_t trackRecords = 31;
constexpr std::uint32_t highestTrackNumber = 44;
constexpr std::uint8_t wholeTrackRun = 0xC0; // one byte: 64 empty rows
constexpr std::array<int, 7> commandsUsed = {0, 1, 2, 4, 7, 8, 9};
constexpr std::size_t instrumentsUsed = 15;
constexpr std::size_t notesWithoutInstrument = 1;

// What the first row of the first pattern does: speed 6 on channel 6, the
// tempo request 47 on channel 7 (heard only in timer mode) and speed 5 on
// channel 8, which is the last word, so the song plays at 5 ticks a row.
struct FirstRowCommand {
    std::size_t channel;
    std::uint8_t command, param;
};
constexpr std::uint8_t speedCommand = 7;
constexpr std::array<FirstRowCommand, 3> firstRow = {{
    {6, speedCommand, 6}, {7, speedCommand, 47}, {8, speedCommand, 5}}};

struct Event {
    std::uint8_t param, command, instrument, note;
};

Event eventAt(const Bytes& m, std::size_t at) {
    const auto word = static_cast<std::uint16_t>(m[at + 1] | m[at + 2] << 8);
    return {m[at], static_cast<std::uint8_t>(word >> commandShift & commandMask),
            static_cast<std::uint8_t>(word >> instrumentShift & instrumentMask),
            static_cast<std::uint8_t>(word >> noteShift & noteMask)};
}

std::uint32_t u16At(const Bytes& m, std::size_t at) {
    return static_cast<std::uint32_t>(m[at] | m[at + 1] << 8);
}

std::string list(const std::vector<int>& values) {
    std::string s;
    for (int v : values) {
        s += (s.empty() ? "" : " ") + std::to_string(v);
    }
    return s;
}

struct Figures {
    const SourceFile& source;
    void require(bool holds, const std::string& figure) const {
        if (!holds) {
            source.fail(0, "the embedded song breaks its figure: " + figure);
        }
    }
};

} // namespace

Bytes compileEmbeddedSong(const SourceFile& source) {
    const Bytes m = compileSong(source);
    const Figures f{source};
    f.require(m[songLengthOffset] == playedOrders.size(), "song length 7");
    for (std::size_t i = 0; i < playedOrders.size() + unplayedOrders.size(); ++i) {
        const std::uint8_t want = i < playedOrders.size() ? playedOrders[i]
                                                          : unplayedOrders[i - playedOrders.size()];
        f.require(m[ordersOffset + i] == want, "orders 0 1 0 1 2 3 4, then 4 2 never played");
    }
    f.require(std::equal(std::begin(signature), std::end(signature), m.begin() + signatureOffset) &&
                  m[versionOffset] == version,
              "the signature bytes and version 0x11");
    f.require(m[lastPatternOffset] == lastPatternNumber, "last pattern 4, five patterns");

    // Track records: numbers, coverage, the one-byte track.
    const std::size_t patterns = lastPatternNumber + 1u;
    std::size_t at = trackCountOffset(static_cast<std::uint32_t>(patterns));
    const std::uint32_t count = u16At(m, at);
    at += trackNumberBytes;
    f.require(count == trackRecords, "31 tracks, not " + std::to_string(count));
    std::set<std::uint32_t> numbers;
    std::map<std::uint32_t, std::size_t> firstItem; // by track number
    std::set<int> commands, instruments;
    std::size_t loneNotes = 0, wholeRunTracks = 0;
    for (std::uint32_t t = 0; t < count; ++t) {
        const std::uint32_t number = u16At(m, at);
        at += trackNumberBytes;
        f.require(number <= highestTrackNumber && numbers.insert(number).second,
                  "tracks numbered 0..44, each once");
        const std::size_t first = at;
        firstItem[number] = first;
        int covered = 0;
        while (covered < rowsPerTrack) {
            if (m[at] & runBit) {
                covered += m[at] & runCountMask;
                ++at;
                continue;
            }
            const Event e = eventAt(m, at);
            commands.insert(e.command);
            if (e.instrument != 0) {
                instruments.insert(e.instrument);
            } else if (e.note != 0) {
                ++loneNotes;
            }
            at += eventBytes;
            ++covered;
        }
        f.require(covered == rowsPerTrack, "track " + std::to_string(number) +
                                               " covers exactly 64 rows, not " + std::to_string(covered));
        wholeRunTracks += at == first + 1 && m[first] == wholeTrackRun;
    }
    f.require(wholeRunTracks == 1, "one track is the single run byte 0xC0");
    std::set<std::uint32_t> referenced;
    for (std::size_t i = 0; i < patterns * channels; ++i) {
        referenced.insert(u16At(m, patternTableOffset + 2 * i));
    }
    f.require(referenced == numbers, "every track referenced by a pattern, every pattern's track stored");
    f.require(std::vector<int>(commands.begin(), commands.end()) ==
                  std::vector<int>(commandsUsed.begin(), commandsUsed.end()),
              "commands 0 1 2 4 7 8 9 used, not " +
                  list(std::vector<int>(commands.begin(), commands.end())));
    f.require(instruments.size() == instrumentsUsed,
              "15 of the 26 instruments used, not " + std::to_string(instruments.size()));
    for (std::size_t k = 0; k < instrumentCount; ++k) {
        f.require(m[instrumentsOffset + k * instrumentRecordBytes] != 0,
                  "all 26 instruments named; " + std::to_string(k + 1) + " is not");
    }
    f.require(loneNotes == notesWithoutInstrument,
              "exactly one event with a note and no instrument, not " + std::to_string(loneNotes));

    // The first row of pattern 0, read from each channel's track.
    for (const FirstRowCommand& want : firstRow) {
        const std::size_t p = firstItem.at(u16At(m, patternTableOffset + 2 * want.channel));
        const bool holds = !(m[p] & runBit) && eventAt(m, p).command == want.command &&
                           eventAt(m, p).param == want.param;
        f.require(holds, "row 0 of pattern 0 sets speed 6 on channel 6, tempo 47 on channel 7 "
                         "and speed 5 on channel 8");
    }
    // Last: nearly every change to the music moves the byte count.
    f.require(m.size() == moduleBytes, std::to_string(moduleBytes) + " bytes in all, not " +
                                            std::to_string(m.size()));
    return m;
}

} // namespace assetc
