// glyphmap.txt: which glyph each character code shows, in both fonts.
// "default G" gives the glyph of every code not listed; "CODE G" maps one
// code, "FIRST-LAST G" maps a range to consecutive glyphs from G. Codes are
// written as numbers (0x41) so that quotes and "#" need no escaping.
#include <array>
#include <string>

#include "assets/layout.h"
#include "tools/assetc/compilers.h"

namespace assetc {

Bytes compileGlyphMap(const SourceFile& source) {
    constexpr long lastGlyph = glyphMapLayout::glyphs - 1;
    long fallback = -1;
    std::array<long, glyphMapLayout::entries> glyphOf;
    std::array<int, glyphMapLayout::entries> definedOn{};
    glyphOf.fill(-1);
    // A faulty default line is its own fault, not also a missing one.
    bool defaultGiven = false;
    FaultList faults;
    for (const SourceLine& line : source.contentLines()) {
        defaultGiven = defaultGiven || line.words[0] == "default";
        faults.check([&] {
            if (line.words.size() != 2) {
                source.fail(line.number, "a map line is \"CODE GLYPH\", \"FIRST-LAST GLYPH\" or "
                                         "\"default GLYPH\"");
            }
            const long glyph = parseInteger(source, line, line.words[1], 0, lastGlyph, "glyph");
            const std::string& codes = line.words[0];
            if (codes == "default") {
                fallback = glyph;
                return;
            }
            const std::size_t dash = codes.find('-', 1);
            const long first = parseInteger(source, line, codes.substr(0, dash), 0, 255, "code");
            const long last =
                dash == std::string::npos
                    ? first
                    : parseInteger(source, line, codes.substr(dash + 1), first, 255, "last code");
            if (glyph + (last - first) > lastGlyph) {
                source.fail(line.number, "the range runs past glyph " + std::to_string(lastGlyph));
            }
            for (long code = first; code <= last; ++code) {
                const auto at = static_cast<std::size_t>(code);
                if (definedOn[at] != 0) {
                    source.fail(line.number, "code " + std::to_string(code) +
                                                 " is already mapped on line " +
                                                 std::to_string(definedOn[at]));
                }
                definedOn[at] = line.number;
                glyphOf[at] = glyph + (code - first);
            }
        });
    }
    if (!defaultGiven) {
        faults.check([&] {
            source.fail(0, "the map needs a \"default GLYPH\" line for the unmapped codes");
        });
    }
    faults.throwAny();
    Bytes map(glyphMapLayout::entries);
    for (std::size_t code = 0; code < glyphMapLayout::entries; ++code) {
        const long glyph = glyphOf[code] < 0 ? fallback : glyphOf[code];
        map[(code - glyphMapLayout::firstCode) & 0xFF] = static_cast<std::uint8_t>(glyph);
    }
    return map;
}

} // namespace assetc
