// The editor page's checks in WebAssembly (maker.js, maker.wasm): the
// scroller text, the pages and the exit message compiled by the asset
// compiler's own text compilers, every other part the built-in show's (or
// a loaded release's), and the show-data file made of them, as intro-make makes it. So the
// editor refuses what intro-make refuses, with the same lines.
//
// checkTexts gives the number of faults; with none the made file waits in
// madeFile/madeFileBytes, else madeFaults holds one line a fault:
// "LINE<tab>COLUMN<tab>FILE:LINE:COLUMN: what is allowed" (0 for a line or
// column the fault does not name), for the editor to mark the spot.
//
// makeKit makes the release kit as intro-make's --kit does, of the page's
// files (given one by one through addKitPageFile), INTRO.EXE where the page
// carries one, and the show's frame (its palette entries and palette, from
// the page's test mode) as the screenshot: with intro-make's own deflate,
// so the kit is intro-make's for the same texts, byte for byte.
//
// loadTexts takes a release's show-data file and gives its three texts in
// their source forms (loadedText), for the editor to start from.
#include <emscripten.h>

#include <array>
#include <cstddef>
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
#include "tools/intro-make/showTexts.h"
#include "tools/intro-make/zipArchive.h"

namespace {

struct CheckedTexts {
    assetc::Bytes file; // empty when there are faults
    std::string faults;
};

CheckedTexts checked;

constexpr char kitStem[] = "own";

struct MadeKit {
    std::map<std::string, assetc::Bytes> pageFiles; // in name order, as intro-make lists them
    assetc::Bytes zip;
    std::string problem;
};

MadeKit kit;

std::array<std::string, 3> loaded; // the scroller text, the pages, the exit message
// The show-data file the texts were loaded from (a release's): its other
// parts (the song, the logo, the palette, ...) stay the release's own.
assetc::Bytes loadedFile;

// A part the editor does not edit: the loaded release's, else the built-in show's.
assetc::Bytes uneditedPart(std::size_t part) {
    if (!loadedFile.empty()) {
        const auto span = assetc::showDataParts(loadedFile).at(part);
        return {span.begin(), span.end()};
    }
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
    const assetc::CompiledShow show = assetc::compileShow(load, uneditedPart);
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
// dosProgram may be null: the kit goes without INTRO.EXE. The frame is
// the screen's palette entries, row by row, and the palette's colours as
// red, green, blue bytes.
EMSCRIPTEN_KEEPALIVE int makeKit(const std::uint8_t* showData, int showDataBytes,
                                 const std::uint8_t* dosProgram, int dosProgramBytes,
                                 const std::uint8_t* indices, const std::uint8_t* palette,
                                 int width, int height, int colours) {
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
        } else if (name == maker::pageEditorName) {
            bytes = maker::namingDosProgram(bytes, dosProgram != nullptr);
        }
    }
    if (dosProgram != nullptr) {
        parts.dosProgram = assetc::Bytes(dosProgram, dosProgram + dosProgramBytes);
        if (const auto refused = assetc::replaceShowDataSlot(*parts.dosProgram, parts.showData)) {
            kit.problem = std::string(maker::dosProgramName) + ": " + *refused;
            return 0;
        }
    }
    maker::IndexedPicture frame{static_cast<std::uint32_t>(width),
                                static_cast<std::uint32_t>(height),
                                {indices, indices + static_cast<std::ptrdiff_t>(width) * height},
                                {}};
    for (int i = 0; i < colours; ++i) {
        frame.colours.push_back({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
    }
    maker::Screenshot shot = maker::kitScreenshot(frame);
    if (!shot.problem.empty()) {
        kit.problem = shot.problem;
        return 0;
    }
    maker::takeOwnPreview(parts.pageFiles, shot.png);
    parts.screenshot = std::move(shot.png);
    kit.zip = maker::zipArchive(maker::kitEntries(parts));
    return static_cast<int>(kit.zip.size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* madeKit() { return kit.zip.data(); }

EMSCRIPTEN_KEEPALIVE const char* kitProblem() { return kit.problem.c_str(); }

// 0 when the file is taken, its texts then waiting in loadedText and its
// other parts standing in the files checkTexts makes; else the kit's
// problem says why.
EMSCRIPTEN_KEEPALIVE int loadTexts(const std::uint8_t* showData, int showDataBytes) {
    const assetc::Bytes file(showData, showData + showDataBytes);
    if (const auto fault = assetc::checkShowDataFile(file)) {
        kit.problem = *fault;
        return 1;
    }
    const maker::ShowTexts texts = maker::decompileShowTexts(file);
    loaded = {texts.scrollText, texts.pages, texts.exitMessage};
    loadedFile = file;
    return 0;
}

// 0 the scroller text, 1 the pages, 2 the exit message.
EMSCRIPTEN_KEEPALIVE const char* loadedText(int which) {
    return loaded.at(static_cast<std::size_t>(which)).c_str();
}

} // extern "C"
