#include "host/modplayer/amdCheck.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "assets/amdLayout.h"
#include "assets/layout.h"

namespace {

using namespace amdLayout;

std::string text(const std::uint8_t* bytes, std::uint32_t offset, std::uint32_t length) {
    std::string s;
    for (std::uint32_t i = 0; i < length && bytes[offset + i] != 0; ++i) {
        const char c = static_cast<char>(bytes[offset + i]);
        s += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return s;
}

// The unpacked form of the format, with every row stored; the player reads
// only the packed form.
constexpr std::uint8_t unpackedVersion = 0x10;

std::string hex(int byte) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", byte);
    return s;
}

class Checker {
public:
    Checker(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    AmdCheck run() {
        // Each stage relies on the limits that the ones before it checked.
        // A played track number out of range leaves nothing to look up;
        // the track records are still read past it.
        if (checkHeader()) {
            const bool playedNumbersSound = checkPlayedTrackNumbers();
            if (checkTracks() && playedNumbersSound) {
                checkPlayedTracksExist();
            }
        }
        AmdCheck result;
        result.summary = std::move(summary_);
        if (!problems_.empty()) {
            result.problem = problems_.front();
        }
        result.problems = std::move(problems_);
        return result;
    }

private:
    // A broken limit that ends the check: what follows is not read.
    bool fail(std::size_t offset, std::string message) {
        problems_.push_back({static_cast<std::uint32_t>(offset), std::move(message)});
        return false;
    }

    // A broken limit the check goes on past: the bytes after it read the
    // same whatever this one holds.
    void report(std::size_t offset, std::string message) {
        problems_.push_back({static_cast<std::uint32_t>(offset), std::move(message)});
    }

    // True when `count` bytes from `offset` are in the file.
    bool have(std::size_t offset, std::size_t count, const std::string& what) {
        if (offset + count <= size_) {
            return true;
        }
        return fail(size_, "truncated: the file ends inside " + what);
    }

    std::uint16_t u16(std::size_t offset) const {
        return readU16le(bytes_, static_cast<u32>(offset));
    }

    // Where channel c's track number of pattern sits.
    static std::size_t patternEntry(int pattern, int c) {
        return patternTableOffset + patternBytes * static_cast<std::size_t>(pattern) +
               2 * static_cast<std::size_t>(c);
    }

    bool checkHeader() {
        if (size_ > maxModuleBytes) {
            return fail(maxModuleBytes,
                        "the module is longer than 65,536 bytes; positions are 16-bit");
        }
        if (!have(0, patternTableOffset, "the header (0x430 bytes)")) {
            return false;
        }
        // The file is recognised by these before any limit is read.
        if (!std::equal(std::begin(signature), std::end(signature), bytes_ + signatureOffset)) {
            return fail(signatureOffset,
                        "the signature (9 bytes at 0x426) is not a packed module's");
        }
        if (bytes_[versionOffset] != version) {
            const int v = bytes_[versionOffset];
            const char* const form = v == unpackedVersion
                                         ? ": the unpacked form, which this player cannot read"
                                         : ", the packed form";
            return fail(versionOffset, "the version byte (at 0x42F) is " + hex(v) + ", not " +
                                           hex(version) + form);
        }
        summary_.title = text(bytes_, titleOffset, textBytes);
        summary_.author = text(bytes_, authorOffset, textBytes);
        summary_.songLength = bytes_[songLengthOffset];
        if (summary_.songLength < 1 || summary_.songLength > orderCount) {
            return fail(songLengthOffset,
                        "song length " + std::to_string(summary_.songLength) + " is not 1..128");
        }
        const int lastPattern = bytes_[lastPatternOffset];
        if (lastPattern > maxLastPattern) {
            return fail(lastPatternOffset, "last pattern 255 is more than 254");
        }
        summary_.patterns = lastPattern + 1;
        bool ordersSound = true;
        for (int i = 0; i < summary_.songLength; ++i) {
            const int pattern = bytes_[ordersOffset + i];
            if (pattern > lastPattern) {
                report(ordersOffset + static_cast<std::size_t>(i),
                       "order " + std::to_string(i) + " plays pattern " + std::to_string(pattern) +
                           ", past the last pattern " + std::to_string(lastPattern));
                ordersSound = false;
            }
        }
        // An order past the table would read its track numbers from beyond it.
        return ordersSound &&
               have(patternTableOffset,
                    trackCountOffset(static_cast<u32>(summary_.patterns)) + 2 - patternTableOffset,
                    "the pattern table and track count");
    }

    // Each slot once, however many orders play its pattern.
    bool checkPlayedTrackNumbers() {
        std::set<std::size_t> told;
        for (int i = 0; i < summary_.songLength; ++i) {
            const int pattern = bytes_[ordersOffset + i];
            for (int c = 0; c < channels; ++c) {
                const std::size_t at = patternEntry(pattern, c);
                if (u16(at) >= trackNumbers && told.insert(at).second) {
                    report(at, "pattern " + std::to_string(pattern) + " channel " +
                                   std::to_string(c) + " plays track " + std::to_string(u16(at)) +
                                   ", more than 575");
                }
            }
        }
        return told.empty();
    }

    bool checkEvent(std::size_t at, int track) {
        if (!have(at, eventBytes, "an event of track " + std::to_string(track))) {
            return false;
        }
        const std::uint16_t w = u16(at + 1);
        const int instrument = (w >> instrumentShift) & instrumentMask;
        const int note = (w >> noteShift) & noteMask;
        if (instrument > instrumentCount) {
            report(at + 1, "an event of track " + std::to_string(track) + " gives instrument " +
                               std::to_string(instrument) + ", more than 26");
        }
        if (note > notesPerOctave) {
            report(at + 2, "an event of track " + std::to_string(track) + " plays note " +
                               std::to_string(note) + ", more than 12");
        }
        if (instrument != 0) {
            summary_.instrumentsUsed.insert(instrument);
        }
        summary_.commandsUsed.insert((w >> commandShift) & commandMask);
        return true;
    }

    bool checkTracks() {
        std::size_t p = trackCountOffset(static_cast<u32>(summary_.patterns));
        summary_.tracks = u16(p);
        if (summary_.tracks == 0) {
            return fail(p, "the track count is 0; a module has at least one track");
        }
        p += 2;
        for (int t = 0; t < summary_.tracks; ++t) {
            if (!have(p, trackNumberBytes, "the number of track record " + std::to_string(t))) {
                return false;
            }
            const int number = u16(p);
            if (number >= trackNumbers) {
                report(p, "track record " + std::to_string(t) + " has number " +
                              std::to_string(number) + ", more than 575");
            } else {
                recorded_[static_cast<std::size_t>(number)] = true;
            }
            p += trackNumberBytes;
            const TrackWalk walk = walkTrack(
                bytes_, static_cast<u32>(p), [&](std::uint32_t at, std::uint16_t covered) {
                    if (at >= size_) {
                        return fail(size_, "truncated: track " + std::to_string(number) +
                                               " covers " + std::to_string(covered) +
                                               " of 64 rows when the file ends");
                    }
                    const std::uint8_t b = bytes_[at];
                    if (b == runBit) {
                        return fail(at, "run byte 0x80 in track " + std::to_string(number) +
                                            " covers no rows");
                    }
                    return isRunByte(b) || checkEvent(at, number);
                });
            if (!walk.complete) {
                return false;
            }
            p = walk.end;
        }
        return true;
    }

    void checkPlayedTracksExist() {
        std::set<std::size_t> told;
        for (int i = 0; i < summary_.songLength; ++i) {
            const int pattern = bytes_[ordersOffset + i];
            for (int c = 0; c < channels; ++c) {
                const std::size_t at = patternEntry(pattern, c);
                if (!recorded_[u16(at)] && told.insert(at).second) {
                    report(at, "pattern " + std::to_string(pattern) + " channel " +
                                   std::to_string(c) + " plays track " + std::to_string(u16(at)) +
                                   ", which no track record carries");
                }
            }
        }
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    AmdSummary summary_;
    std::vector<AmdProblem> problems_;
    std::vector<bool> recorded_ = std::vector<bool>(trackNumbers, false);
};

} // namespace

AmdCheck checkAmdModule(const std::uint8_t* bytes, std::size_t size) {
    return Checker(bytes, size).run();
}

std::string amdOffsetText(std::uint32_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", offset);
    return text;
}
