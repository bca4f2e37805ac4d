#include "tools/intro-make/showFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "assets/assets.h"
#include "host/modplayer/amdCheck.h"
#include "tools/assetc/showSources.h"
#include "tools/intro-make/logoPicture.h"

namespace maker {

namespace {

namespace fs = std::filesystem;

constexpr char songSourceName[] = "song.txt";
constexpr char logoSourceName[] = "logo.txt";
constexpr std::size_t palettePart = 0;

// The built-in show's part: the record as the program starts, never bound
// to another file here.
assetc::Bytes builtInPart(std::size_t part) {
    const assets::DataSpan span = assets::showData.*assets::showParts[part];
    return {span.bytes, span.bytes + span.size};
}

bool isSourceName(const std::string& name) {
    if (name == moduleSourceName || name == logoPictureName) {
        return true;
    }
    const auto* end = assetc::partSources + assetc::partSourceCount;
    return std::any_of(assetc::partSources, end,
                       [&](const assetc::PartSource& source) { return name == source.sourceName; });
}

// Each file of the folder that is no source: most likely a misspelt one,
// which would otherwise leave its part silently built-in.
void findStrangers(const fs::path& folder, std::vector<std::string>& faults) {
    std::vector<std::string> strangers;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() != '.' && !isSourceName(name)) {
            strangers.push_back((folder / name).string());
        }
    }
    std::sort(strangers.begin(), strangers.end());
    for (const std::string& path : strangers) {
        faults.push_back(path + ": not a source of the show; the sources are palette.txt, "
                                "speedlist.txt, exitmessage.txt, logo.txt, stripfont.txt, "
                                "glyphmap.txt, scrolltext.txt, zoomfont.txt, pages.txt, "
                                "logo.txt or logo.png and song.txt or song.amd");
    }
}

// The packed module, or every broken limit the check finds, each as
// "FILE: offset 0xNNNNN: what is wrong" (amdplay --check's words).
std::optional<assetc::Bytes> readModule(const fs::path& path, std::vector<std::string>& faults) {
    std::ifstream in(path, std::ios::binary);
    assetc::Bytes module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        faults.push_back(path.string() + ": cannot be read");
        return std::nullopt;
    }
    const AmdCheck check = checkAmdModule(module.data(), module.size());
    for (const AmdProblem& problem : check.problems) {
        faults.push_back(path.string() + ": offset " + amdOffsetText(problem.offset) + ": " +
                         problem.message);
    }
    if (check.problem) {
        return std::nullopt;
    }
    return module;
}

// The palette a logo picture's colours are matched against: the folder's
// own when it gives a sound one, else the built-in show's (a faulty
// palette.txt is reported on its own).
assetc::Bytes paletteForPicture(const fs::path& folder) {
    const fs::path source = folder / assetc::partSources[palettePart].sourceName;
    if (fs::exists(source)) {
        try {
            return assetc::compilePalette(assetc::SourceFile::load(source));
        } catch (const assetc::AssetError&) {
        }
    }
    return builtInPart(palettePart);
}

// logo.png read once for the two parts it gives; its faults kept.
std::optional<assetc::SourceFile> logoFromPicture(const fs::path& folder,
                                                  std::optional<LogoPicture>& picture,
                                                  std::vector<std::string>& faults) {
    if (!picture) {
        picture = readLogoPicture(folder / logoPictureName, paletteForPicture(folder));
        faults.insert(faults.end(), picture->faults.begin(), picture->faults.end());
    }
    return picture->source;
}

} // namespace

FolderShow makeShowFromFolder(const fs::path& folder) {
    FolderShow show;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        show.faults.push_back(folder.string() + ": not a folder of the show's sources");
        return show;
    }
    findStrangers(folder, show.faults);
    const bool songText = fs::exists(folder / songSourceName);
    const bool songModule = fs::exists(folder / moduleSourceName);
    std::optional<assetc::Bytes> module;
    if (songText && songModule) {
        show.faults.push_back((folder / moduleSourceName).string() +
                              ": the song is song.txt or song.amd, not both");
    } else if (songModule) {
        module = readModule(folder / moduleSourceName, show.faults);
        show.taken.push_back(moduleSourceName);
    }
    const bool logoPicture = fs::exists(folder / logoPictureName);
    if (logoPicture && fs::exists(folder / logoSourceName)) {
        show.faults.push_back((folder / logoPictureName).string() +
                              ": the logo is logo.txt or logo.png, not both");
    }
    std::optional<LogoPicture> picture;
    std::set<std::string> taken;
    const assetc::CompiledShow compiled = assetc::compileShow(
        [&](const char* name) -> std::optional<assetc::SourceFile> {
            if (name == std::string(logoSourceName) && logoPicture) {
                taken.insert(logoPictureName);
                return logoFromPicture(folder, picture, show.faults);
            }
            if (!fs::exists(folder / name)) {
                return std::nullopt;
            }
            taken.insert(name);
            return assetc::SourceFile::load(folder / name);
        },
        builtInPart);
    const std::string pictureName = (folder / logoPictureName).string();
    for (const assetc::AssetError& fault : compiled.faults) {
        show.faults.push_back(fault.file() == pictureName ? describePictureFault(fault)
                                                          : fault.describe());
    }
    show.taken.insert(show.taken.end(), taken.begin(), taken.end());
    if (!show.faults.empty()) {
        return show;
    }
    std::vector<assetc::Bytes> parts = compiled.parts;
    for (std::size_t i = 0; module && i < assetc::partSourceCount; ++i) {
        if (std::string(assetc::partSources[i].sourceName) == songSourceName) {
            parts[i] = *module;
        }
    }
    show.file = assetc::makeShowDataFile(parts);
    if (const auto fault = assetc::checkShowDataFile(show.file)) {
        show.faults.push_back(folder.string() + ": " + *fault);
        show.file.clear();
    }
    return show;
}

} // namespace maker
