// song.txt: the embedded song as a tracker-style text, packed into the AMD
// module layout. Lines:
//   title TEXT / author TEXT           up to 24 characters each
//   instrument K NAME modChar=HH ...   K 1..26; the 11 register bytes by name
//   orders P P ...                     the played order list, 1..128 entries
//   unplayed P P ...                   order entries stored after the played
//                                      ones, never played (optional)
//   pattern P                          starts pattern P (0, 1, ... in turn)
//   RR CELL CELL ...                   row RR (0..63) of the pattern, channel 0
//                                      first; channels left out are empty
// A cell is four words: note and octave ("C-4", "F#2", "---" for none),
// instrument ("05", ".." for none), command (hex digit, "." for 0) and
// param (decimal 0..127, "..." for 0). A cell of "--- .. . ..." is empty.
// Since sharps are written with "#", a comment is a word that begins with
// "#" and runs to the end of the line.
// Rows not listed are empty. Identical tracks are stored once, each numbered
// by the first pattern slot that plays it: pattern x 9 + channel.
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/amdLayout.h"
#include "host/modplayer/amdCheck.h"
#include "tools/assetc/compilers.h"

namespace assetc {

namespace {

using namespace amdLayout;

constexpr std::size_t wordsPerCell = 4;

// The register byte names, in the stored order of an instrument's data.
constexpr std::array<const char*, instrumentDataBytes> registerNames = {
    "modChar",  "modLevel",  "modAttack",  "modSustain", "modWave", "carChar",
    "carLevel", "carAttack", "carSustain", "carWave",    "feedback"};

constexpr std::array<const char*, notesPerOctave> noteNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                               "F#", "G-", "G#", "A-", "A#", "B-"};

struct Cell {
    bool event = false;
    std::uint8_t note = 0, octave = 0, instrument = 0, command = 0, param = 0;
};

using PatternGrid = std::array<std::array<Cell, channels>, rowsPerTrack>;

struct Song {
    std::string title, author;
    std::array<std::string, instrumentCount> names;
    std::array<std::array<std::uint8_t, instrumentDataBytes>, instrumentCount> data{};
    std::array<bool, instrumentCount> defined{};
    std::vector<std::uint8_t> orders;
    std::vector<std::uint8_t> unplayed;
    std::vector<PatternGrid> patterns;
};

// The line's words up to a comment word; sharps such as "C#4" stay.
SourceLine songLine(const SourceLine& line) {
    SourceLine result{line.number, line.text, {}};
    std::istringstream in(line.text);
    std::string word;
    while (in >> word && word[0] != '#') {
        result.words.push_back(word);
    }
    return result;
}

std::string restOfLine(const SourceLine& line) {
    std::string text;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        text += (i > 1 ? " " : "") + line.words[i];
    }
    return text;
}

std::string checkedText(const SourceFile& source, const SourceLine& line, std::size_t limit) {
    const std::string text = restOfLine(line);
    if (text.size() > limit) {
        source.fail(line.number,
                    line.words[0] + " is longer than " + std::to_string(limit) + " characters");
    }
    return text;
}

void parseInstrument(const SourceFile& source, const SourceLine& line, Song& song) {
    if (line.words.size() != 3 + instrumentDataBytes) {
        source.fail(line.number, "an instrument line holds its number, a one-word name and the " +
                                     std::to_string(instrumentDataBytes) + " named register bytes");
    }
    const auto k = static_cast<std::size_t>(
        parseInteger(source, line, line.words[1], 1, instrumentCount, "instrument number"));
    if (song.defined[k - 1]) {
        source.fail(line.number, "instrument " + std::to_string(k) + " is defined twice");
    }
    const std::string& name = line.words[2];
    if (name.size() >= instrumentNameBytes) {
        source.fail(line.number, "an instrument name has at most " +
                                     std::to_string(instrumentNameBytes - 1) + " characters");
    }
    song.defined[k - 1] = true;
    song.names[k - 1] = name;
    for (std::size_t i = 0; i < instrumentDataBytes; ++i) {
        const std::string& word = line.words[3 + i];
        const std::string prefix = std::string(registerNames[i]) + "=";
        if (word.rfind(prefix, 0) != 0) {
            source.fail(line.number,
                        "register byte " + std::to_string(i + 1) + " is " + prefix + "HH");
        }
        song.data[k - 1][i] = parseHexByte(source, line, word.substr(prefix.size()), prefix + "HH");
    }
}

Cell parseCell(const SourceFile& source, const SourceLine& line, std::size_t first,
               const Song& song) {
    const std::string& note = line.words[first];
    const std::string& instrument = line.words[first + 1];
    const std::string& command = line.words[first + 2];
    const std::string& param = line.words[first + 3];
    Cell cell;
    if (note != "---") {
        std::size_t n = 0;
        while (n < noteNames.size() && note.substr(0, 2) != noteNames[n]) {
            ++n;
        }
        if (note.size() != 3 || n == noteNames.size() || note[2] < '0' || note[2] > '7') {
            source.fail(line.number,
                        "a note is C-4, C#4 ... B-7 (octaves 0..7) or ---, not " + note);
        }
        cell.note = static_cast<std::uint8_t>(n + 1);
        cell.octave = static_cast<std::uint8_t>(note[2] - '0');
    }
    if (instrument != "..") {
        cell.instrument = static_cast<std::uint8_t>(
            parseInteger(source, line, instrument, 1, instrumentCount, "instrument"));
        if (!song.defined[cell.instrument - 1u]) {
            source.fail(line.number, "instrument " + instrument + " is not defined");
        }
    }
    if (command != ".") {
        cell.command = static_cast<std::uint8_t>(
            parseInteger(source, line, "0x" + command, 0, 15, "command (one hex digit)"));
    }
    if (param != "...") {
        cell.param = static_cast<std::uint8_t>(parseInteger(source, line, param, 0, 127, "param"));
    }
    cell.event = note != "---" || instrument != ".." || command != "." || param != "...";
    return cell;
}

void parseRow(const SourceFile& source, const SourceLine& line, Song& song, int& lastRow) {
    if (song.patterns.empty()) {
        source.fail(line.number, "a row comes after a pattern line");
    }
    const int row =
        static_cast<int>(parseInteger(source, line, line.words[0], 0, rowsPerTrack - 1, "row"));
    if (row <= lastRow) {
        source.fail(line.number, "rows are listed in ascending order");
    }
    lastRow = row;
    const std::size_t cells = (line.words.size() - 1) / wordsPerCell;
    if ((line.words.size() - 1) % wordsPerCell != 0 || cells > channels) {
        source.fail(line.number, "a row holds up to 9 cells of four words (note, instrument, "
                                 "command, param)");
    }
    for (std::size_t c = 0; c < cells; ++c) {
        song.patterns.back()[static_cast<std::size_t>(row)][c] =
            parseCell(source, line, 1 + c * wordsPerCell, song);
    }
}

void parseOrders(const SourceFile& source, const SourceLine& line, Song& song) {
    if (!song.orders.empty() || line.words.size() < 2 || line.words.size() > 1u + orderCount) {
        source.fail(line.number, "one orders line of 1..128 pattern numbers");
    }
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        song.orders.push_back(static_cast<std::uint8_t>(
            parseInteger(source, line, line.words[i], 0, maxLastPattern, "pattern")));
    }
}

void parseUnplayed(const SourceFile& source, const SourceLine& line, Song& song) {
    if (!song.unplayed.empty() || line.words.size() < 2) {
        source.fail(line.number, "one unplayed line of pattern numbers");
    }
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        song.unplayed.push_back(static_cast<std::uint8_t>(
            parseInteger(source, line, line.words[i], 0, maxLastPattern, "pattern")));
    }
}

// A pattern line opens the next pattern even when it names the wrong one,
// so the rows after it are checked as that pattern's.
void parsePatternLine(const SourceFile& source, const SourceLine& line, Song& song, int& lastRow) {
    const long expected = static_cast<long>(song.patterns.size());
    song.patterns.emplace_back();
    lastRow = -1;
    if (line.words.size() != 2 ||
        parseInteger(source, line, line.words[1], 0, maxLastPattern, "pattern") != expected) {
        source.fail(line.number, "patterns are numbered 0, 1, ... in turn; expected pattern " +
                                     std::to_string(expected));
    }
}

// Every line is checked, each faulty one giving its first fault, then the
// limits of the whole song.
Song parseSong(const SourceFile& source) {
    Song song;
    FaultList faults;
    int lastRow = -1;
    for (const SourceLine& sourceLine : source.lines()) {
        const SourceLine line = songLine(sourceLine);
        if (line.words.empty()) {
            continue;
        }
        faults.check([&] {
            const std::string& key = line.words[0];
            if (key == "title") {
                song.title = checkedText(source, line, textBytes);
            } else if (key == "author") {
                song.author = checkedText(source, line, textBytes);
            } else if (key == "instrument") {
                parseInstrument(source, line, song);
            } else if (key == "orders") {
                parseOrders(source, line, song);
            } else if (key == "unplayed") {
                parseUnplayed(source, line, song);
            } else if (key == "pattern") {
                parsePatternLine(source, line, song, lastRow);
            } else {
                parseRow(source, line, song, lastRow);
            }
        });
    }
    faults.check([&] {
        if (song.orders.empty() || song.patterns.empty()) {
            source.fail(0, "a song needs an orders line and at least one pattern");
        }
    });
    faults.check([&] {
        if (song.orders.size() + song.unplayed.size() > orderCount) {
            source.fail(0, "the played and unplayed orders together hold at most " +
                               std::to_string(orderCount) + " entries");
        }
    });
    std::set<std::uint8_t> missing;
    for (std::uint8_t p : song.orders) {
        if (p >= song.patterns.size() && missing.insert(p).second) {
            faults.check([&] {
                source.fail(0, "the orders name pattern " + std::to_string(p) +
                                   ", which is not defined");
            });
        }
    }
    faults.throwAny();
    return song;
}

void putU16(Bytes& image, std::size_t offset, std::uint32_t value) {
    image[offset] = static_cast<std::uint8_t>(value & 0xFF);
    image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void appendU16(Bytes& image, std::uint32_t value) {
    image.resize(image.size() + 2);
    putU16(image, image.size() - 2, value);
}

void putText(Bytes& image, std::size_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

Bytes packTrack(const PatternGrid& grid, std::size_t channel) {
    Bytes rows;
    std::uint8_t run = 0;
    auto flushRun = [&] {
        if (run != 0) {
            rows.push_back(static_cast<std::uint8_t>(runBit | run));
            run = 0;
        }
    };
    for (const auto& row : grid) {
        const Cell& cell = row[channel];
        if (!cell.event) {
            ++run;
            continue;
        }
        flushRun();
        const auto word = static_cast<std::uint16_t>(
            cell.command << commandShift | cell.instrument << instrumentShift |
            cell.octave << octaveShift | cell.note << noteShift);
        rows.push_back(cell.param);
        rows.push_back(static_cast<std::uint8_t>(word & 0xFF));
        rows.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    flushRun();
    return rows;
}

} // namespace

Bytes compileSong(const SourceFile& source) {
    const Song song = parseSong(source);
    Bytes image(trackCountOffset(static_cast<std::uint32_t>(song.patterns.size())), 0);
    putText(image, titleOffset, song.title);
    putText(image, authorOffset, song.author);
    for (std::size_t k = 0; k < instrumentCount; ++k) {
        const std::size_t record = instrumentsOffset + k * instrumentRecordBytes;
        putText(image, record, song.names[k]);
        std::copy(song.data[k].begin(), song.data[k].end(),
                  image.begin() + static_cast<std::ptrdiff_t>(record + instrumentNameBytes));
    }
    image[songLengthOffset] = static_cast<std::uint8_t>(song.orders.size());
    image[lastPatternOffset] = static_cast<std::uint8_t>(song.patterns.size() - 1);
    std::copy(song.orders.begin(), song.orders.end(), image.begin() + ordersOffset);
    std::copy(song.unplayed.begin(), song.unplayed.end(),
              image.begin() + ordersOffset + static_cast<std::ptrdiff_t>(song.orders.size()));
    std::copy(std::begin(signature), std::end(signature), image.begin() + signatureOffset);
    image[versionOffset] = version;

    // Packed rows as text keys: one record per distinct track, numbered by
    // the slot that first plays it, so the numbers show where each is used.
    std::map<std::string, std::uint32_t> trackNumberOf;
    std::vector<std::pair<std::uint32_t, const std::string*>> tracks;
    for (std::size_t p = 0; p < song.patterns.size(); ++p) {
        for (std::size_t c = 0; c < channels; ++c) {
            const Bytes rows = packTrack(song.patterns[p], c);
            const auto slot = static_cast<std::uint32_t>(p * channels + c);
            const auto [it, fresh] =
                trackNumberOf.try_emplace(std::string(rows.begin(), rows.end()), slot);
            if (fresh) {
                // Every new track after this one is numbered past the end
                // too, so the first such track is the one fault told.
                if (slot >= trackNumbers) {
                    source.fail(0, "pattern " + std::to_string(p) + " channel " +
                                       std::to_string(c) + " needs a new track numbered " +
                                       std::to_string(slot) + "; track numbers end at " +
                                       std::to_string(trackNumbers - 1));
                }
                tracks.emplace_back(slot, &it->first);
            }
            putU16(image, patternTableOffset + p * patternBytes + 2 * c, it->second);
        }
    }
    appendU16(image, static_cast<std::uint32_t>(tracks.size()));
    for (const auto& [number, rows] : tracks) {
        appendU16(image, number);
        image.insert(image.end(), rows->begin(), rows->end());
    }
    if (image.size() > maxModuleBytes) {
        source.fail(0, "the packed module is " + std::to_string(image.size()) +
                           " bytes; it must fit in " + std::to_string(maxModuleBytes));
    }
    // Last, the packed bytes against every limit the player relies on, as
    // amdplay --check reads any module: what the song says is free to
    // change, and only what the player cannot play stops the build.
    FaultList faults;
    for (const AmdProblem& problem : checkAmdModule(image.data(), image.size()).problems) {
        faults.check([&] {
            source.fail(0, "the packed module breaks a limit of the format at " +
                               amdOffsetText(problem.offset) + ": " + problem.message);
        });
    }
    faults.throwAny();
    return image;
}

} // namespace assetc
