// The editor page's checks in WebAssembly (maker.js, maker.wasm): the
// scroller text, the pages and the exit message compiled by the asset
// compiler's own text compilers, every other part the built-in show's,
// and the show-data file made of them, as intro-make makes it. So the
// editor refuses what intro-make refuses, with the same lines.
//
// checkTexts gives the number of faults; with none the made file waits in
// madeFile/madeFileBytes, else madeFaults holds one line a fault:
// "LINE<tab>COLUMN<tab>FILE:LINE:COLUMN: what is allowed" (0 for a line or
// column the fault does not name), for the editor to mark the spot.
//
// makeKit makes the release kit as intro-make's --kit does, of the page's
// files (given one by one through addKitPageFile), INTRO.EXE where the page
// carries one, and the preview's frame as the screenshot. This build has
// no zlib: the zip stores its entries and the PNG its rows undeflated, so
// the kit's bytes are not intro-make's, though its files but the picture are.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "assets/assets.h"
#include "tools/assetc/showDataFile.h"
#include "tools/assetc/showSources.h"
#include "tools/intro-make/indexedPng.h"
#include "tools/intro-make/releaseKit.h"
#include "tools/intro-make/zipArchive.h"

namespace {

struct CheckedTexts {
    assetc::Bytes file; // empty when there are faults
    std::string faults;
};

CheckedTexts checked;

constexpr char kitStem[] = "own";
constexpr std::size_t rgbaBytes = 4;

struct MadeKit {
    std::map<std::string, assetc::Bytes> pageFiles; // in name order, as intro-make lists them
    assetc::Bytes zip;
    std::string problem;
};

MadeKit kit;

// The picture's colours, numbered as they first come: a frame has at most
// the DAC's 256.
std::optional<maker::IndexedPicture> indexedFromRgba(const std::uint8_t* rgba, std::uint32_t width,
                                                     std::uint32_t height) {
    maker::IndexedPicture picture{width, height, {}, {}};
    std::map<std::array<std::uint8_t, 3>, std::uint8_t> numbers;
    constexpr std::size_t dacEntries = 256;
    for (std::size_t at = 0; at < std::size_t{width} * height * rgbaBytes; at += rgbaBytes) {
        const std::array<std::uint8_t, 3> colour = {rgba[at], rgba[at + 1], rgba[at + 2]};
        auto found = numbers.find(colour);
        if (found == numbers.end()) {
            if (picture.colours.size() == dacEntries) {
                return std::nullopt;
            }
            found =
                numbers.emplace(colour, static_cast<std::uint8_t>(picture.colours.size())).first;
            picture.colours.push_back(colour);
        }
        picture.indices.push_back(found->second);
    }
    return picture;
}

assetc::Bytes builtInPart(std::size_t part) {
    const assets::DataSpan span = assets::showData.*assets::showParts[part];
    return {span.bytes, span.bytes + span.size};
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int checkTexts(const char* scrollText, const char* pages,
                                    const char* exitMessage) {
    const std::pair<std::string_view, const char*> texts[] = {
        {"scrolltext.txt", scrollText}, {"pages.txt", pages}, {"exitmessage.txt", exitMessage}};
    const auto load = [&](const char* name) -> std::optional<assetc::SourceFile> {
        for (const auto& [source, text] : texts) {
            if (source == name) {
                return assetc::SourceFile::fromText(name, text);
            }
        }
        return std::nullopt;
    };
    const assetc::CompiledShow show = assetc::compileShow(load, builtInPart);
    checked = {};
    for (const assetc::AssetError& fault : show.faults) {
        checked.faults += std::to_string(fault.line()) + '\t' + std::to_string(fault.column()) +
                          '\t' + fault.describe() + '\n';
    }
    if (show.faults.empty()) {
        checked.file = assetc::makeShowDataFile(show.parts);
    }
    return static_cast<int>(show.faults.size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* madeFile() { return checked.file.data(); }

EMSCRIPTEN_KEEPALIVE int madeFileBytes() { return static_cast<int>(checked.file.size()); }

EMSCRIPTEN_KEEPALIVE const char* madeFaults() { return checked.faults.c_str(); }

// 0 when the file is taken, else the kit's problem says why. The page's
// head is written when the kit is made, with the title of its data.
EMSCRIPTEN_KEEPALIVE int addKitPageFile(const char* name, const std::uint8_t* bytes, int size) {
    const assetc::Bytes file(bytes, bytes + size);
    if (std::string_view(name) == maker::pageIndexName && !maker::namingShowData(file, "")) {
        kit.problem = std::string(name) + " is not the show's page (no head to name " +
                      maker::showDataName + " in)";
        return 1;
    }
    kit.pageFiles[name] = file;
    return 0;
}

// The kit's size in bytes, 0 when refused (the kit's problem says why).
// dosProgram may be null: the kit goes without INTRO.EXE.
EMSCRIPTEN_KEEPALIVE int makeKit(const std::uint8_t* showData, int showDataBytes,
                                 const std::uint8_t* dosProgram, int dosProgramBytes,
                                 const std::uint8_t* rgba, int width, int height) {
    maker::KitParts parts{kitStem,
                          assetc::Bytes(showData, showData + showDataBytes),
                          {},
                          {},
                          {kit.pageFiles.begin(), kit.pageFiles.end()}};
    kit.zip.clear();
    const std::string title = maker::releaseTexts(parts.showData).title;
    for (auto& [name, bytes] : parts.pageFiles) {
        if (name == maker::pageIndexName) {
            bytes = *maker::namingShowData(bytes, title);
        }
    }
    if (dosProgram != nullptr) {
        parts.dosProgram = assetc::Bytes(dosProgram, dosProgram + dosProgramBytes);
        if (const auto refused = assetc::replaceShowDataSlot(*parts.dosProgram, parts.showData)) {
            kit.problem = std::string(maker::dosProgramName) + ": " + *refused;
            return 0;
        }
    }
    const auto picture = indexedFromRgba(rgba, static_cast<std::uint32_t>(width),
                                         static_cast<std::uint32_t>(height));
    if (!picture) {
        kit.problem = "the preview's frame has more colours than a palette holds";
        return 0;
    }
    parts.screenshot = maker::indexedPng(*picture);
    if (parts.screenshot.size() > maker::screenshotMaxBytes) {
        kit.problem = "the screenshot takes " + std::to_string(parts.screenshot.size()) +
                      " bytes, more than an archive takes (" +
                      std::to_string(maker::screenshotMaxBytes) + ")";
        return 0;
    }
    kit.zip = maker::zipArchive(maker::kitEntries(parts), maker::storeOnly);
    return static_cast<int>(kit.zip.size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* madeKit() { return kit.zip.data(); }

EMSCRIPTEN_KEEPALIVE const char* kitProblem() { return kit.problem.c_str(); }

} // extern "C"
