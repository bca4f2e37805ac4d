// logo.txt: each letter as a picture of 40 rows of 82 pixels, one hex digit
// per pixel giving its palette entry ("." where the background shows),
// after a "letter NAME" line; then one "column" line naming the eight
// letters of the column from the top.
//
// The compiler finds which of the six shared row layouts each row is,
// merges equal neighbouring rows into groups, and stores the opaque pixels
// in drawing order.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "assets/layout.h"
#include "tools/assetc/compilers.h"
#include "tools/assetc/pixelGrid.h"

namespace assetc {

namespace {

using namespace logoLayout;

struct SpanRecord {
    int length;
    int skip;
};

struct RowLayoutRecord {
    const char* name;
    int lead;
    std::vector<SpanRecord> spans;
};

// The six layouts every letter is built from, in their stored order.
const std::vector<RowLayoutRecord>& rowLayouts() {
    static const std::vector<RowLayoutRecord> layouts = {
        {"full row", 0, {{82, -82}}},    {"two bars", 0, {{34, 14}, {34, -82}}},
        {"left bar", 0, {{34, -34}}},    {"right bar", 48, {{34, -82}}},
        {"middle bar", 27, {{27, -54}}}, {"empty row", 0, {}},
    };
    return layouts;
}
constexpr std::size_t fullRowLayout = 0;

std::string opaqueMask(const RowLayoutRecord& layout) {
    std::string mask(letterWidth, '.');
    int column = layout.lead;
    for (const SpanRecord& span : layout.spans) {
        std::fill_n(mask.begin() + column, span.length, 'x');
        column += span.length + span.skip;
    }
    return mask;
}

struct RowGroupRecord {
    std::size_t layout;
    int rowCount;
};

struct Letter {
    std::string name;
    std::vector<RowGroupRecord> groups;
    Bytes pixels;
};

struct Logo {
    std::vector<Letter> letters;
    std::vector<std::size_t> column; // letter index per column entry
};

// One row of a letter: its width, its pixels' colours and its layout,
// the row's first fault failing.
std::size_t rowLayout(const SourceFile& source, const SourceLine& row, Bytes& pixels) {
    checkRowWidth(source, row, letterWidth, "a letter");
    std::string mask(letterWidth, '.');
    for (std::size_t x = 0; x < row.text.size(); ++x) {
        const char c = row.text[x];
        if (c == '.') {
            continue;
        }
        const int entry = std::isxdigit(static_cast<unsigned char>(c))
                              ? std::stoi(std::string(1, c), nullptr, 16)
                              : -1;
        if (!isLetterColour(entry)) {
            source.fail(row.number, std::string("pixel \"") + c + "\" in column " +
                                        std::to_string(x) +
                                        " is not a letter colour (4-7, 9-C, E, F)");
        }
        mask[x] = 'x';
        pixels.push_back(static_cast<std::uint8_t>(entry));
    }
    const auto& layouts = rowLayouts();
    const auto found = std::find_if(layouts.begin(), layouts.end(),
                                    [&](const auto& l) { return opaqueMask(l) == mask; });
    if (found == layouts.end()) {
        source.fail(row.number, "the row's opaque pixels match none of the six row layouts "
                                "(full row, two bars, left bar, right bar, middle bar, "
                                "empty row)");
    }
    return static_cast<std::size_t>(found - layouts.begin());
}

// Every row is checked for its own fault; the groups only where all 40
// rows are sound, since a broken row leaves them unknown.
Letter readLetter(const SourceFile& source, const PixelGrid& grid, FaultList& faults) {
    std::string name;
    for (const std::string& word : grid.headerWords) {
        name += (name.empty() ? "" : " ") + word;
    }
    Letter letter{name, {}, {}};
    faults.check([&] {
        if (grid.headerWords.size() != 1) {
            source.fail(grid.headerLine, "a letter line names one letter: \"letter NAME\"");
        }
    });
    bool sound = faults.check([&] {
        if (grid.rows.size() != letterHeight) {
            source.fail(grid.headerLine, "letter " + letter.name + " has " +
                                             std::to_string(grid.rows.size()) + " rows, not " +
                                             std::to_string(letterHeight));
        }
    });
    for (const SourceLine& row : grid.rows) {
        sound = faults.check([&] {
            const std::size_t layout = rowLayout(source, row, letter.pixels);
            if (!letter.groups.empty() && letter.groups.back().layout == layout) {
                ++letter.groups.back().rowCount;
            } else {
                letter.groups.push_back({layout, 1});
            }
        }) && sound;
    }
    if (!sound) {
        return letter;
    }
    const auto& groups = letter.groups;
    faults.check([&] {
        if (groups.front().layout != fullRowLayout || groups.front().rowCount != openingFullRows) {
            source.fail(grid.headerLine, "letter " + letter.name + " must open with exactly " +
                                             std::to_string(openingFullRows) + " full rows");
        }
    });
    faults.check([&] {
        if (groups.size() < minGroups || groups.size() > maxGroups) {
            source.fail(grid.headerLine, "letter " + letter.name + " has " +
                                             std::to_string(groups.size()) + " row groups, not " +
                                             std::to_string(minGroups) + " to " +
                                             std::to_string(maxGroups));
        }
    });
    return letter;
}

Logo readLogo(const SourceFile& source) {
    Logo logo;
    FaultList faults;
    std::map<std::string, std::size_t> byName;
    int columnLine = 0;
    std::vector<std::string> columnNames;
    for (const PixelGrid& grid : readPixelGrids(source, "letter", faults)) {
        // The column line has no rows, so it ends the last letter's grid.
        auto rows = grid.rows;
        const auto columnAt = std::find_if(rows.begin(), rows.end(), [](const SourceLine& l) {
            return l.words.front() == "column";
        });
        if (columnAt != rows.end()) {
            for (auto after = columnAt + 1; after != rows.end(); ++after) {
                faults.check(
                    [&] { source.fail(after->number, "nothing may follow the column line"); });
            }
            columnLine = columnAt->number;
            columnNames.assign(columnAt->words.begin() + 1, columnAt->words.end());
            rows.erase(columnAt, rows.end());
        }
        Letter letter = readLetter(source, {grid.headerLine, grid.headerWords, rows}, faults);
        if (!byName.emplace(letter.name, logo.letters.size()).second) {
            faults.check([&] {
                source.fail(grid.headerLine, "letter " + letter.name + " is defined twice");
            });
        }
        logo.letters.push_back(std::move(letter));
    }
    faults.check([&] {
        if (logo.letters.size() != distinctLetters) {
            source.fail(0, "the logo defines " + std::to_string(logo.letters.size()) +
                               " letters, not " + std::to_string(distinctLetters));
        }
    });
    const bool columnSound = faults.check([&] {
        if (columnLine == 0 || columnNames.size() != listEntries) {
            source.fail(columnLine, "the column line names the " + std::to_string(listEntries) +
                                        " letters of the column");
        }
    });
    std::vector<bool> used(logo.letters.size(), false);
    for (const std::string& name : columnNames) {
        const auto found = byName.find(name);
        if (found == byName.end()) {
            faults.check([&] {
                source.fail(columnLine,
                            "the column names letter " + name + ", which is not defined");
            });
            continue;
        }
        used[found->second] = true;
        logo.column.push_back(found->second);
    }
    // A column of the wrong length already says what it lacks.
    if (columnSound && std::find(used.begin(), used.end(), false) != used.end()) {
        faults.check(
            [&] { source.fail(columnLine, "every defined letter must stand in the column"); });
    }
    faults.throwAny();
    return logo;
}

std::size_t descriptorBytes(const Letter& letter) {
    return bobGroupsOffset + letter.groups.size() * groupBytes;
}

} // namespace

bool isLetterColour(int entry) {
    // The palette leaves these entries of the letters' range black.
    constexpr int blackEntries[] = {8, 13};
    return entry >= logoLayout::firstColour && entry <= logoLayout::lastColour &&
           std::find(std::begin(blackEntries), std::end(blackEntries), entry) ==
               std::end(blackEntries);
}

Bytes compileLogo(const SourceFile& source) {
    const Logo logo = readLogo(source);
    // The list, then the descriptors, then the layouts.
    std::vector<long> descriptorAt;
    long at = listEntriesOffset + listEntryBytes * static_cast<long>(logo.column.size());
    for (const Letter& letter : logo.letters) {
        descriptorAt.push_back(at);
        at += static_cast<long>(descriptorBytes(letter));
    }
    std::vector<long> layoutAt;
    for (const RowLayoutRecord& layout : rowLayouts()) {
        layoutAt.push_back(at);
        at += layoutSpansOffset + spanBytes * static_cast<long>(layout.spans.size());
    }

    Bytes image;
    appendU16le(image, static_cast<long>(logo.column.size()));
    for (std::size_t letter : logo.column) {
        appendU16le(image, descriptorAt[letter]);
    }
    long blobAt = 0;
    for (const Letter& letter : logo.letters) {
        appendU16le(image, blobAt);
        appendU16le(image, static_cast<long>(letter.groups.size()));
        for (const RowGroupRecord& group : letter.groups) {
            appendU16le(image, layoutAt[group.layout]);
            image.push_back(static_cast<std::uint8_t>(group.rowCount));
            image.push_back(0);
        }
        blobAt += blobPixelsOffset + static_cast<long>(letter.pixels.size());
    }
    for (const RowLayoutRecord& layout : rowLayouts()) {
        appendU16le(image, layout.lead);
        image.push_back(static_cast<std::uint8_t>(layout.spans.size()));
        image.push_back(0);
        for (const SpanRecord& span : layout.spans) {
            appendU16le(image, span.length);
            appendU16le(image, span.skip);
        }
    }
    if (blobAt > 0xFFFF || image.size() > 0xFFFF) {
        source.fail(0, "the logo's stores outgrow their u16 offsets");
    }
    return image;
}

Bytes compileLogoPixels(const SourceFile& source) {
    Bytes store;
    for (const Letter& letter : readLogo(source).letters) {
        appendU16le(store, letterWidth);
        appendU16le(store, letterHeight);
        store.insert(store.end(), letter.pixels.begin(), letter.pixels.end());
    }
    return store;
}

} // namespace assetc
