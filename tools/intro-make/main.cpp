// intro-make: a folder of the show's text sources (or only some of them)
// made into the show's own release: the show-data file, INTRO.EXE
// carrying it, the web page with it, and on request the video. Needs no
// compiler: the program and the page are the ones built with the show,
// given other data.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/commandLine.h"
#include "host/cli/outputFiles.h"
#include "tools/intro-make/framePicture.h"
#include "tools/intro-make/releaseKit.h"
#include "tools/intro-make/showFolder.h"
#include "tools/intro-make/zipArchive.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char program[] = "intro-make";
using maker::dosProgramName;
using maker::pageFolderName;
using maker::showDataName;
// Where an installed copy finds what it carries into a release, from its
// own folder.
constexpr char installedShare[] = INTRO_MAKER_INSTALLED_SHARE;
constexpr std::uint32_t defaultVideoFrames = 956;
using maker::screenshotFrame;

constexpr char usage[] =
    "usage: intro-make SOURCE_DIR -o OUT_DIR [options]\n"
    "\n"
    "Makes your own release of the intro from the text sources in SOURCE_DIR\n"
    "(the forms of the show's own; docs/ownIntro.md): any source it lacks is\n"
    "the built-in show's, so one scrolltext.txt is enough. song.amd, a packed\n"
    "module, may stand in for song.txt, and logo.png, an indexed or RGB\n"
    "picture of 82 x 320, for logo.txt. Every limit of every source is\n"
    "checked first: each fault is one line, FILE:LINE: and what is allowed\n"
    "(a module's by its offset, a picture's by its pixel), and with any\n"
    "fault nothing is written and the exit status is 2. Otherwise OUT_DIR\n"
    "(made when missing) receives show.dat, the show-data file (for intro\n"
    "--data, intro-record --data); INTRO.EXE, the DOS program with that\n"
    "data; and web/, the web page with that data beside it.\n"
    "\n"
    "  -o, --output DIR     the folder to write into\n"
    "  --video NAME         also the show as a video, OUT_DIR/NAME, by its\n"
    "                       ending .mp4 or .mkv (intro-record --video)\n"
    "  --frames N           the video's length in frames (default 956)\n"
    "  --kit NAME.zip       also the release kit, OUT_DIR/NAME.zip: INTRO.EXE\n"
    "                       (where there is one), FILE_ID.DIZ, NAME.nfo, a\n"
    "                       screenshot NAME.png and web/; the same sources\n"
    "                       give the same bytes, the editor page's kit too\n"
    "  --dos-program FILE   the INTRO.EXE to carry the data (default: the one\n"
    "                       installed with this program)\n"
    "  --no-dos-program     make no INTRO.EXE: the release and the kit go\n"
    "                       without (as the editor page's kit does where its\n"
    "                       page carries none)\n"
    "  --page DIR           the web page folder to copy (default: the one\n"
    "                       installed with this program)\n"
    "  -h, --help           this text\n"
    "  --version            the program's name and version\n";

constexpr KnownOption makerOptions[] = {
    helpOption,        versionOption,      {"--output", true, "-o"},
    {"--video", true}, {"--frames", true}, {"--dos-program", true},
    {"--page", true},  {"--kit", true},    {"--no-dos-program", false},
};

struct MakerOptions {
    fs::path sources, out;
    std::optional<std::string> video, kit;
    std::uint32_t frames = defaultVideoFrames;
    std::optional<fs::path> dosProgram, page;
    bool noDosProgram = false;
    bool help = false, version = false;
};

std::optional<MakerOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    const auto arguments = splitArguments(args, makerOptions, error);
    if (!arguments) {
        return std::nullopt;
    }
    MakerOptions options;
    for (const Argument& a : *arguments) {
        if (a.option.empty()) {
            if (!options.sources.empty()) {
                error = "takes one SOURCE_DIR, not also \"" + a.value + "\"";
                return std::nullopt;
            }
            options.sources = a.value;
        } else if (a.option == helpOption.name) {
            options.help = true;
        } else if (a.option == versionOption.name) {
            options.version = true;
        } else if (a.option == "--output") {
            options.out = a.value;
        } else if (a.option == "--video") {
            const fs::path name(a.value);
            if (name.has_parent_path() ||
                (name.extension() != ".mp4" && name.extension() != ".mkv")) {
                error = "--video takes a file name ending in .mp4 or .mkv, written into OUT_DIR, "
                        "not \"" +
                        a.value + "\"";
                return std::nullopt;
            }
            options.video = a.value;
        } else if (a.option == "--kit") {
            const fs::path name(a.value);
            if (name.has_parent_path() || name.extension() != ".zip" || name.stem().empty()) {
                error = "--kit takes a file name ending in .zip, written into OUT_DIR, not \"" +
                        a.value + "\"";
                return std::nullopt;
            }
            options.kit = a.value;
        } else if (a.option == "--frames") {
            const auto frames = parseWholeNumber(a.value);
            if (!frames || *frames == 0 || *frames > UINT32_MAX) {
                error =
                    "--frames takes a whole number of frames, 1 or more, not \"" + a.value + "\"";
                return std::nullopt;
            }
            options.frames = static_cast<std::uint32_t>(*frames);
        } else if (a.option == "--dos-program") {
            options.dosProgram = a.value;
        } else if (a.option == "--no-dos-program") {
            options.noDosProgram = true;
        } else {
            options.page = a.value;
        }
    }
    if (options.dosProgram && options.noDosProgram) {
        error = "takes --dos-program or --no-dos-program, not both";
        return std::nullopt;
    }
    if (!options.help && !options.version && (options.sources.empty() || options.out.empty())) {
        error = options.sources.empty() ? "needs a SOURCE_DIR" : "needs -o OUT_DIR";
        return std::nullopt;
    }
    return options;
}

fs::path ownFolder() {
    std::error_code error;
    return fs::canonical("/proc/self/exe", error).parent_path();
}

// The installed copy's, else the build tree's, else none.
std::optional<fs::path> findCarried(const char* installedName, const char* builtPath) {
    for (const fs::path& candidate :
         {ownFolder() / installedShare / installedName, fs::path(builtPath)}) {
        std::error_code error;
        if (fs::exists(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<assetc::Bytes> readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    assetc::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.bad() ? std::nullopt : std::optional(bytes);
}

// Writes a whole file of the release; where it is until the release is
// kept and its files take their names (a hidden name beside its own).
std::optional<fs::path> writeOutput(const fs::path& path, const assetc::Bytes& bytes,
                                    PartialOutputs& partial) {
    OutputFile out;
    if (out.open(path)) {
        partial.addFile(out);
        const fs::path writtenAt = out.path();
        if (out.write(bytes) && out.close()) {
            return writtenAt;
        }
    }
    std::fprintf(stderr, "%s: %s\n", program, out.error().c_str());
    return std::nullopt;
}

// What goes into the release beside the show-data file, read before
// anything is written.
struct Carried {
    std::optional<assetc::Bytes> dosProgram; // with the new data in its slot
    std::vector<std::pair<std::string, assetc::Bytes>> pageFiles;
};

bool readCarried(const MakerOptions& options, const assetc::Bytes& file, Carried& carried) {
    const auto dosProgram = options.dosProgram || options.noDosProgram
                                ? options.dosProgram
                                : findCarried(dosProgramName, INTRO_MAKER_BUILT_DOS_PROGRAM);
    if (dosProgram) {
        carried.dosProgram = readWhole(*dosProgram);
        if (!carried.dosProgram) {
            std::fprintf(stderr, "%s: cannot read %s\n", program, dosProgram->c_str());
            return false;
        }
        if (const auto refused = assetc::replaceShowDataSlot(*carried.dosProgram, file)) {
            std::fprintf(stderr, "%s: %s: %s\n", program, dosProgram->c_str(), refused->c_str());
            return false;
        }
    } else if (!options.noDosProgram) {
        std::fprintf(stderr,
                     "%s: no INTRO.EXE was built with this program (it needs clang and "
                     "lld at build time); none is made\n",
                     program);
    }
    const auto page =
        options.page ? options.page : findCarried(pageFolderName, INTRO_MAKER_BUILT_PAGE);
    if (!page) {
        std::fprintf(stderr,
                     "%s: no web page was built with this program (the web preset "
                     "builds it); none is made\n",
                     program);
        return true;
    }
    const std::string title = maker::releaseTexts(file).title;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(*page, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == showDataName) {
            continue;
        }
        const auto bytes = readWhole(entry.path());
        if (!bytes) {
            std::fprintf(stderr, "%s: cannot read %s\n", program, entry.path().c_str());
            return false;
        }
        auto carriedBytes =
            name == maker::pageIndexName ? maker::namingShowData(*bytes, title) : bytes;
        if (name == maker::pageEditorName) {
            carriedBytes = maker::namingDosProgram(*bytes, carried.dosProgram.has_value());
        }
        if (!carriedBytes) {
            std::fprintf(stderr, "%s: %s: not the show's web page (no head to name %s in)\n",
                         program, entry.path().c_str(), showDataName);
            return false;
        }
        carried.pageFiles.emplace_back(name, *carriedBytes);
    }
    // The kit lists them in one order, whatever the folder's.
    std::sort(carried.pageFiles.begin(), carried.pageFiles.end());
    if (error || carried.pageFiles.empty()) {
        std::fprintf(stderr, "%s: %s: not a web page folder\n", program, page->c_str());
        return false;
    }
    return true;
}

// The show-data file and INTRO.EXE; `showData` is where the show-data file
// is until the release is kept.
bool writeShowFiles(const MakerOptions& options, const assetc::Bytes& file, const Carried& carried,
                    PartialOutputs& partial, fs::path& showData) {
    std::string error;
    if (!makeFolders(options.out, partial, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return false;
    }
    const auto showDataAt = writeOutput(options.out / showDataName, file, partial);
    if (!showDataAt || (carried.dosProgram &&
                        !writeOutput(options.out / dosProgramName, *carried.dosProgram, partial))) {
        return false;
    }
    showData = *showDataAt;
    return true;
}

// The web page's folder, with the show-data file.
bool writePage(const MakerOptions& options, const assetc::Bytes& file, const Carried& carried,
               PartialOutputs& partial) {
    if (carried.pageFiles.empty()) {
        return true;
    }
    std::string error;
    const fs::path pageOut = options.out / pageFolderName;
    if (!makeFolders(pageOut, partial, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return false;
    }
    for (const auto& [name, bytes] : carried.pageFiles) {
        if (!writeOutput(pageOut / name, bytes, partial)) {
            return false;
        }
    }
    return writeOutput(pageOut / showDataName, file, partial).has_value();
}

// The recorder, the program installed beside this one (or the build
// tree's), run with these arguments.
bool runRecorder(std::vector<std::string> args) {
    fs::path recorder = ownFolder() / "intro-record";
    if (!fs::exists(recorder)) {
        recorder = INTRO_MAKER_BUILT_RECORDER;
    }
    args.insert(args.begin(), {recorder.string(), "--quiet"});
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // The recorder prints the show's exit message, which is no news here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, recorder.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s did not make %s\n", program, recorder.c_str(),
                     args.back().c_str());
        return false;
    }
    return true;
}

// The video, given the release's show-data file where it is.
bool recordVideo(const MakerOptions& options, const fs::path& showData, PartialOutputs& partial) {
    const fs::path video = options.out / *options.video;
    if (!runRecorder({"--data", showData.string(), "--frames", std::to_string(options.frames),
                      "--video", video.string()})) {
        return false;
    }
    partial.addUndo([video] {
        std::error_code ignored;
        fs::remove(video, ignored);
    });
    return true;
}

// The show's frame as its palette entries and palette, through the
// recorder's PNG in a fresh
// folder of its own (made by mkdtemp: no name another program could have
// taken or planted) that goes again at once.
std::optional<maker::IndexedPicture> recordedScreenshot(const fs::path& showData) {
    std::string pattern = (fs::temp_directory_path() / "intro-make-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a folder for the screenshot in %s: %s\n", program,
                     fs::temp_directory_path().c_str(), std::strerror(errno));
        return std::nullopt;
    }
    const fs::path folder = pattern;
    const std::string frame = std::to_string(screenshotFrame);
    std::optional<maker::IndexedPicture> picture;
    if (runRecorder({"--data", showData.string(), "--frames", frame, "--png-frames", frame, "--png",
                     folder.string()})) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06u.png", screenshotFrame);
        picture = maker::readIndexedPng(folder / name);
        if (!picture) {
            std::fprintf(stderr, "%s: the recorder's %s is no indexed picture\n", program, name);
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return picture;
}

bool carriesPreview(const Carried& carried) {
    return std::any_of(carried.pageFiles.begin(), carried.pageFiles.end(),
                       [](const auto& page) { return page.first == maker::previewName; });
}

// The release kit: the DOS program, FILE_ID.DIZ, the .nfo, a screenshot
// and the web page in one zip, which the same sources make byte for byte.
bool writeKit(const MakerOptions& options, const assetc::Bytes& file, const Carried& carried,
              const maker::Screenshot& shot, PartialOutputs& partial) {
    if (!shot.problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", program, shot.problem.c_str());
        return false;
    }
    const maker::KitParts parts{fs::path(*options.kit).stem().string(), file, carried.dosProgram,
                                shot.png, carried.pageFiles};
    return writeOutput(options.out / *options.kit, maker::zipArchive(maker::kitEntries(parts)),
                       partial)
        .has_value();
}

} // namespace

int main(int argc, char** argv) {
    holdStandardStreams();
    std::string error;
    const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s\n", usageErrorLine(program, error).c_str());
        return usageErrorStatus;
    }
    if (options->help || options->version) {
        std::fputs(options->help ? usage : (versionLine(program) + "\n").c_str(), stdout);
        return closeStandardOutput(program) ? 0 : fileErrorStatus;
    }
    const maker::FolderShow show = maker::makeShowFromFolder(options->sources);
    if (!show.faults.empty()) {
        for (const std::string& fault : show.faults) {
            std::fprintf(stderr, "%s\n", fault.c_str());
        }
        return usageErrorStatus;
    }
    const std::array<NamedPath, 1> outputs = {
        NamedPath{"-o", options->out, NamedPath::Kind::folder}};
    const std::array<NamedPath, 1> inputs = {
        NamedPath{"SOURCE_DIR", options->sources, NamedPath::Kind::folder}};
    if (const auto refused = refuseOutputs(program, outputs, inputs)) {
        return *refused;
    }
    Carried carried;
    if (!readCarried(*options, show.file, carried)) {
        return fileErrorStatus;
    }
    if (options->kit && carried.pageFiles.empty()) {
        std::fprintf(stderr, "%s: --kit needs the web page; none is made\n", program);
        return fileErrorStatus;
    }
    PartialOutputs partial;
    fs::path showData;
    if (!writeShowFiles(*options, show.file, carried, partial, showData)) {
        partial.removeAll();
        return fileErrorStatus;
    }
    // The kit's picture and the page's link preview: the show's own frame.
    std::optional<maker::Screenshot> shot;
    if (options->kit || carriesPreview(carried)) {
        const auto frame = recordedScreenshot(showData);
        if (!frame) {
            partial.removeAll();
            return fileErrorStatus;
        }
        shot = maker::kitScreenshot(*frame);
        maker::takeOwnPreview(carried.pageFiles, shot->png);
    }
    if (!writePage(*options, show.file, carried, partial) ||
        (options->video && !recordVideo(*options, showData, partial)) ||
        (options->kit && !writeKit(*options, show.file, carried, *shot, partial))) {
        partial.removeAll();
        return fileErrorStatus;
    }
    if (!partial.keep(error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return fileErrorStatus;
    }
    return 0;
}
