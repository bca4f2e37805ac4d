// The release kit's texts, made from the show's own: FILE_ID.DIZ, the
// description archives and boards show (at most 10 lines of 45 columns),
// and the .nfo, with DOS line ends, plain ASCII.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetc/showDataFile.h"
#include "tools/intro-make/indexedPng.h"
#include "tools/intro-make/zipArchive.h"

namespace maker {

inline constexpr char showDataName[] = "show.dat";
inline constexpr char dosProgramName[] = "INTRO.EXE";
inline constexpr char pageFolderName[] = "web";
inline constexpr char pageIndexName[] = "index.html";
inline constexpr char pageEditorName[] = "editor.html";
inline constexpr char previewName[] = "preview.png"; // the page's link preview
inline constexpr char dizName[] = "FILE_ID.DIZ";
// The kit's picture of the show: a frame with the logo, a page and both
// scrollers on screen, within what archives take for one.
inline constexpr std::uint32_t screenshotFrame = 400;
inline constexpr std::size_t screenshotMaxBytes = 64 * 1024;
inline constexpr std::uint32_t screenshotMaxWidth = 400, screenshotMaxHeight = 300;

inline constexpr std::size_t dizMaxLines = 10;
inline constexpr std::size_t dizMaxColumns = 45;

// A part of a checked show-data file by the source it is compiled from.
std::span<const std::uint8_t> showDataPart(const assetc::Bytes& showData, const char* sourceName);

// The kit's screenshot from the show's frame: the picture as our indexed
// PNG, or the problem with it when an archive would not take it.
struct Screenshot {
    assetc::Bytes png;
    std::string problem; // empty when the picture is taken
};
Screenshot kitScreenshot(const IndexedPicture& frame);

// The texts of a show-data file the kit tells of.
struct ReleaseTexts {
    std::string title;                 // the exit message's first line
    std::vector<std::string> credits;  // its credit lines
    std::vector<std::string> pageText; // the text pages' rows, separators left out
    std::string scroller;              // without the spaces around it
};

ReleaseTexts releaseTexts(const assetc::Bytes& showData);

std::string fileIdDiz(const ReleaseTexts& texts);

// What the kit holds besides FILE_ID.DIZ and the page, which the .nfo
// lists: the names of the .nfo and the screenshot, and INTRO.EXE or not.
struct KitNames {
    std::string nfo, screenshot;
    bool dosProgram = true;
};
std::string releaseNfo(const ReleaseTexts& texts, const KitNames& names);

// The page's head names the show-data file beside it, so that the page asks
// for one only where there is one, and takes the show's title (ReleaseTexts'
// title) for the page's; nothing for a page without a head.
std::optional<assetc::Bytes> namingShowData(const assetc::Bytes& index, const std::string& title);

// The page's files by name, in the order they stand.
using PageFiles = std::vector<std::pair<std::string, assetc::Bytes>>;

// The editor's head names the DOS program it puts in its kit. The page's
// own build keeps one in a folder of its own, which a release does not
// carry; a release's editor takes the release's INTRO.EXE beside its web
// folder (in the release's folder and in its kit alike), or none.
assetc::Bytes namingDosProgram(const assetc::Bytes& editor, bool besideTheRelease);

// A release's page shows its own show in a shared link: the page's link
// preview, where it has one, becomes the show's screenshot.
void takeOwnPreview(PageFiles& pageFiles, const assetc::Bytes& screenshot);

// What a kit holds besides its texts, which come from the show-data file.
struct KitParts {
    std::string stem; // the kit's name without ".zip", also its .nfo's and picture's
    assetc::Bytes showData;
    std::optional<assetc::Bytes> dosProgram; // none where no DOS build was made
    assetc::Bytes screenshot;
    // The page's files, index.html naming show.dat.
    PageFiles pageFiles;
};

// The kit's entries in their order: FILE_ID.DIZ, INTRO.EXE if any, the .nfo, the
// picture, then the page with the show-data file last.
std::vector<ArchiveEntry> kitEntries(const KitParts& parts);

} // namespace maker
