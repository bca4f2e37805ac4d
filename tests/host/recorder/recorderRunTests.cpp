// The recorder run as a user runs it: its output files, its exit message on
// standard output, its errors, and the golden per-frame hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/host/runProgram.h"
#include "tests/host/testFiles.h"
#include "tests/host/vgmRead.h"

namespace {

namespace fs = std::filesystem;

using Result = ProgramResult;

Result runRecorder(const std::string& args) {
    return runProgram(std::string(INTRO_RECORD) + " " + args + " 2>/dev/null");
}

fs::path freshDir(const std::string& name) { return freshTestPath("intro-record-test", name); }

TEST(RecorderRun, WritesTheListedFramesAndPrintsTheExitMessage) {
    const fs::path dir = freshDir("png");
    const Result r =
        runRecorder("--frames 12 --quiet --png " + dir.string() + " --png-frames 1,3-4,12");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), 100u);
    EXPECT_EQ(r.out.substr(0, 31), "FANATICO presents Glimmerkeep 2");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000003.png",
                                               "frame-000004.png", "frame-000012.png"}));
    const std::string png = readFile(dir / "frame-000001.png");
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png[24], 8); // bit depth
    EXPECT_EQ(png[25], 3); // indexed colour
    // pHYs: 6 pixels across a unit for 5 down, the unit unstated: each
    // pixel 5 wide to 6 tall, the 320 x 200 picture at 4:3.
    const std::size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    EXPECT_EQ(png.substr(phys + 4, 9), std::string("\0\0\0\6\0\0\0\5\0", 9));
    EXPECT_NE(png.find("tEXtComment"), std::string::npos);
    EXPECT_NE(readFile(dir / "frame-000012.png")
                  .find("frame 12 of FANATICO presents Glimmerkeep 2, written by intro-record"),
              std::string::npos);
    fs::remove_all(dir);
}

TEST(RecorderRun, DumpsTheStoredData) {
    const fs::path dir = freshDir("assets");
    ASSERT_EQ(runRecorder("--frames 1 --quiet --dump-assets " + dir.string()).status, 0);
    EXPECT_EQ(fs::file_size(dir / "palette.bin"), 769u);
    EXPECT_EQ(fs::file_size(dir / "speedlist.bin"), 36u);
    const std::string message = readFile(dir / "exitmessage.bin");
    EXPECT_EQ(message.size(), 101u);
    EXPECT_EQ(message.back(), '$');
    const std::string song = readFile(dir / "song.amd");
    EXPECT_EQ(song.substr(0x426, 9), "\x3C\x6F\xEF\x51\x55\xEE\x52\x6F\x52");
    EXPECT_EQ(song[0x42F], 0x11);
    fs::remove_all(dir);
}

TEST(RecorderRun, WritesTheRunsOplTrafficAsVgm) {
    const fs::path dir = freshDir("vgm");
    fs::create_directories(dir);
    ASSERT_EQ(runRecorder("--frames 20 --quiet --vgm " + (dir / "run.vgm").string()).status, 0);
    const auto writes = readVgmFile((dir / "run.vgm").string()).writes;
    // The start-up's probe and reset first; the song's first row in frame 9;
    // the exit's reset after frame 20.
    ASSERT_GT(writes.size(), 2u * 257);
    EXPECT_EQ(writes[0].sample, 0u);
    EXPECT_EQ(writes[0].reg, 2);
    EXPECT_EQ(writes[257].sample, 630u * 8);
    EXPECT_EQ(writes[writes.size() - 257].sample, 630u * 20);
    for (const VgmWrite& w : writes) {
        EXPECT_EQ(w.sample % 630, 0u);
    }
    fs::remove_all(dir);
}

TEST(RecorderRun, WithoutTheOplCardTheRunIsSilentAndEndsAsUsual) {
    const fs::path dir = freshDir("no-opl");
    fs::create_directories(dir);
    const Result r =
        runRecorder("--frames 30 --quiet --no-opl --vgm " + (dir / "run.vgm").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 31), "FANATICO presents Glimmerkeep 2");
    EXPECT_TRUE(readVgmFile((dir / "run.vgm").string()).writes.empty());
    fs::remove_all(dir);
}

// The embedded song's first row plays in frame 9; its first pass differs
// from the later ones up to 16 ticks in (frame 33), from where it repeats
// every seven patterns of 64 rows at 5 ticks a row, ticking on two frames
// of three: 3360 frames, so it comes back to its loop in frame 3393.
constexpr std::uint64_t loopFrame = 33, returnFrame = 3393, passFrames = 3360;

TEST(RecorderRun, TheVgmIsTaggedAndLoopsWhenTheRunEndsWhereTheSongComesBack) {
    const fs::path dir = freshDir("vgm-loop");
    fs::create_directories(dir);
    struct Run {
        std::uint64_t frames;
        const char* name;
    };
    for (const Run run : {Run{returnFrame - 1, "whole.vgm"}, Run{returnFrame - 2, "short.vgm"},
                          Run{returnFrame + passFrames + 30, "longer.vgm"}}) {
        ASSERT_EQ(runRecorder("--frames " + std::to_string(run.frames) + " --quiet --vgm " +
                              (dir / run.name).string())
                      .status,
                  0);
    }
    const VgmRead whole = readVgmFile((dir / "whole.vgm").string());
    ASSERT_EQ(whole.loopSample, 630 * (loopFrame - 1));
    EXPECT_EQ(whole.totalSamples, 630 * (returnFrame - 1));
    // A player that loops the file plays what the show plays on its next
    // pass, write for write and sample for sample: the exit's silencing
    // is left out of a file that loops.
    const VgmRead longer = readVgmFile((dir / "longer.vgm").string());
    expectLoopReplaysTheNextPass(whole, longer, 0);
    EXPECT_FALSE(longer.loopSample);
    const VgmRead cut = readVgmFile((dir / "short.vgm").string());
    EXPECT_FALSE(cut.loopSample);
    EXPECT_GT(cut.writes.size(), whole.writes.size())
        << "a run that does not loop has the exit's writes";

    EXPECT_EQ(whole.tag[vgmTag::track], "Glimmerkeep 2");
    EXPECT_EQ(whole.tag[vgmTag::author], "Tebrinox");
    EXPECT_EQ(whole.tag[vgmTag::game], "FANATICO - Glimmerkeep 2 release intro");
    EXPECT_EQ(whole.tag[vgmTag::system], "IBM PC/AT");
    EXPECT_EQ(whole.tag[vgmTag::converter], "intro-record");
    EXPECT_NE(whole.tag[vgmTag::notes].find("frames 1 to 3392"), std::string::npos);
    fs::remove_all(dir);
}

TEST(RecorderRun, AVgzIsTheVgmGzipped) {
    const fs::path dir = freshDir("vgz");
    fs::create_directories(dir);
    for (const char* name : {"run.vgm", "run.vgz"}) {
        ASSERT_EQ(runRecorder("--frames 200 --quiet --vgm " + (dir / name).string()).status, 0);
    }
    const std::string zipped = storedBytes((dir / "run.vgz").string());
    EXPECT_EQ(zipped.substr(0, 2), "\x1F\x8B");
    const std::string plain = storedBytes((dir / "run.vgm").string());
    EXPECT_LT(zipped.size(), plain.size());
    EXPECT_EQ(fileBytes((dir / "run.vgz").string()), plain);
    fs::remove_all(dir);
}

// What it printed on standard error, and its exit status.
Result recorderErrors(const std::string& args, const std::string& prefix = "") {
    return runProgram(prefix + std::string(INTRO_RECORD) + " " + args + " 2>&1 >/dev/null");
}

TEST(RecorderRun, AVgmThatCannotBeWrittenStopsTheRunWithTheReasonAndLeavesNothing) {
    const fs::path dir = freshDir("vgm-fail");
    fs::create_directories(dir);
    const fs::path vgm = dir / "run.vgm";
    // Found before the run: a folder that is not there, a run too long to count.
    const fs::path missing = dir / "no" / "run.vgm";
    Result r = recorderErrors("--frames 1000000 --vgm " + missing.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "intro-record: cannot write " + missing.string() + ": No such file or directory\n");
    r = recorderErrors("--frames 6817409 --vgm " + vgm.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "intro-record: a VGM file counts at most 6817408 frames (27 h 3 min of show), "
                     "not 6817409; try 'intro-record --help'\n");
    EXPECT_FALSE(fs::exists(vgm));
    // Found as it happens: a file size limit of 64 blocks stands in for a
    // full disk; the run stops there and takes its part-written file away.
    r = recorderErrors("--frames 1000000 --quiet --vgm " + vgm.string(),
                       "ulimit -f 64; trap '' XFSZ; exec ");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "intro-record: cannot write " + vgm.string() + ": File too large\n");
    EXPECT_FALSE(fs::exists(vgm));
    fs::remove_all(dir);
}

TEST(RecorderRun, BadOptionsExitWithStatusTwo) {
    for (const char* args : {"--frames 0", "--frames", "--nope", "--png-frames 1",
                             "--frames 12 --png d --png-frames 1,40"}) {
        const Result r = runRecorder(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    EXPECT_EQ(runRecorder("--help").status, 0);
}

std::uint32_t u32le(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return v;
}

TEST(RecorderRun, WritesTheSoundAsTheSameWavOnEveryRun) {
    const fs::path dir = freshDir("wav");
    fs::create_directories(dir);
    struct Case {
        const char* rate;
        std::uint32_t hz;
    };
    for (const Case c :
         {Case{"", 48000}, Case{"--rate native", 49716}, Case{"--rate 22050", 22050}}) {
        const std::string args = "--frames 70 --quiet " + std::string(c.rate) + " --wav ";
        ASSERT_EQ(runRecorder(args + (dir / "a.wav").string()).status, 0) << c.rate;
        ASSERT_EQ(runRecorder(args + (dir / "b.wav").string()).status, 0) << c.rate;
        const std::string wav = readFile(dir / "a.wav");
        EXPECT_EQ(wav, readFile(dir / "b.wav")) << c.rate;
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(u32le(wav, 4), wav.size() - 8);
        EXPECT_EQ(u32le(wav, 24), c.hz);
        EXPECT_EQ(u32le(wav, 40), wav.size() - 44);
        // 70 frames are one second, and the exit path adds a little.
        const double seconds = (wav.size() - 44) / 2.0 / c.hz;
        EXPECT_GE(seconds, 1.0) << c.rate;
        EXPECT_LT(seconds, 1.1) << c.rate;
    }
    EXPECT_EQ(runRecorder("--frames 1 --quiet --wav " + (dir / "no" / "such" / "dir.wav").string())
                  .status,
              1);
    fs::remove_all(dir);
}

std::size_t entries(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(RecorderRun, OutputsThatAreOneFileAreRefusedBeforeAnythingIsWritten) {
    const fs::path dir = freshDir("same");
    fs::create_directories(dir);
    const std::string x = (dir / "x").string();
    const std::string d = (dir / "d").string();
    fs::create_symlink("t2", dir / "l2"); // to a file not made yet
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string args;
        std::string said;
        std::string around = "%s 2>&1 >/dev/null"; // the run goes where %s is
    };
    const Case cases[] = {
        {"--wav " + x + " --vgm " + x + " --frame-hashes " + x + " --opl-hashes " + x,
         "are the same file"},
        {"--wav " + x + " --vgm " + (dir / "." / "x").string(), "are the same file"},
        {"--wav - --vgm -", "--wav and --vgm would both write to standard output"},
        {"--frame-hashes " + x, "--frame-hashes " + x + " and standard output are the same file",
         "%s 2>&1 >" + x},
        {"--wav " + (dir / "t2").string() + " --vgm " + (dir / "l2").string(), "are the same file"},
        {"--png " + d + " --frame-hashes " + d + "/frame-000001.png",
         "is a file --png " + d + " writes"},
        {"--png " + d + " --png-frames 2-3 --frame-hashes " + d + "/../d/frame-000003.png",
         "is a file --png"},
        {"--dump-assets " + d + " --wav " + d + "/song.amd",
         "is a file --dump-assets " + d + " writes"},
        {"--wav - --frame-hashes /dev/stdout", "are the same file",
         "bash -o pipefail -c '%s 2>&3 | cat >/dev/null' 3>&1"},
        {"--wav " + (dir / "fifo").string() + " --vgm " + (dir / "fifo").string(),
         "are the same file", "timeout 10 %s 2>&1 >/dev/null"},
    };
    for (const Case& c : cases) {
        std::string command = c.around;
        command.replace(command.find("%s"), 2,
                        std::string(INTRO_RECORD) + " --frames 5 --quiet " + c.args);
        const Result r = runProgram(command);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_FALSE(fs::exists(x) && fs::file_size(x) > 0) << c.args;
        fs::remove(x);
        EXPECT_EQ(entries(dir), 2u) << c.args; // the link and the FIFO alone
    }
    fs::remove_all(dir);
}

// Each output is written under a hidden name and takes its own only when
// the whole run is complete: a run that fails, early or late, leaves the
// file it was to replace as it was.
TEST(RecorderRun, AFileIsReplacedOnlyByAWholeRunsOutput) {
    const fs::path dir = freshDir("replaced");
    fs::create_directories(dir);
    const std::string keep = (dir / "keep").string();
    struct Case {
        std::string args; // keep and a list on /dev/full, which fails the run
    };
    const Case cases[] = {
        {"--wav " + keep + " --frame-hashes /dev/full"},
        {"--vgm " + keep + " --frame-hashes /dev/full"},
        {"--frame-hashes " + keep + " --opl-hashes /dev/full"},
        {"--opl-hashes " + keep + " --frame-hashes /dev/full"},
        {"--video " + keep + ".mkv --frame-hashes /dev/full"},
    };
    for (const Case& c : cases) {
        for (const std::string& file : {keep, keep + ".mkv"}) {
            std::ofstream(file) << "older";
        }
        const Result r = recorderErrors("--frames 700 --quiet " + c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, "intro-record: cannot write /dev/full: No space left on device\n")
            << c.args;
        EXPECT_EQ(readFile(keep), "older") << c.args;
        EXPECT_EQ(readFile(keep + ".mkv"), "older") << c.args;
        EXPECT_EQ(entries(dir), 2u) << c.args;
    }
    fs::remove_all(dir);
}

TEST(RecorderRun, AnOutputThatCannotBeMadeStopsTheRunBeforeItStarts) {
    const fs::path dir = freshDir("missing");
    fs::create_directories(dir);
    const Result r = recorderErrors("--frames 70 --quiet --wav " + (dir / "a.wav").string() +
                                    " --png " + (dir / "frames").string() + " --vgm " +
                                    (dir / "no" / "such" / "b.vgm").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "intro-record: cannot write " + (dir / "no" / "such" / "b.vgm").string() +
                         ": No such file or directory\n");
    EXPECT_TRUE(fs::is_empty(dir)); // neither the WAV nor the PNG folder was begun
    fs::remove_all(dir);
}

// A file size limit stands in for a full disk: the first write past it
// fails with the system's reason, the run stops there and removes all it
// wrote (the folder it made for the PNGs too).
TEST(RecorderRun, AFailedRunStopsAtOnceAndLeavesNothing) {
    const fs::path dir = freshDir("full");
    fs::create_directories(dir);
    const std::string args = " --frames 100000 --wav " + (dir / "a.wav").string() + " --png " +
                             (dir / "frames").string() + " --png-frames 1-20 --frame-hashes " +
                             (dir / "h.txt").string() + " --vgm " + (dir / "a.vgm").string();
    const Result r = runProgram("bash -c \"trap '' XFSZ; ulimit -f 200; exec " +
                                std::string(INTRO_RECORD) + args + "\" 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.out.find("intro-record: cannot write " + (dir / "a.wav").string() + ": File too large\n"),
        std::string::npos)
        << r.out;
    // Stopped at once: the progress line of frame 1000 is never reached.
    EXPECT_EQ(r.out.find("frame 1000 of"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(dir)) << fs::directory_iterator(dir)->path();
    fs::remove_all(dir);
}

TEST(RecorderRun, AnInterruptedRunLeavesNothing) {
    const fs::path dir = freshDir("interrupted");
    fs::create_directories(dir);
    const Result r =
        runProgram("timeout --preserve-status -s TERM 0.5 " + std::string(INTRO_RECORD) +
                   " --frames 1000000 --quiet --wav " + (dir / "a.wav").string() + " --png " +
                   (dir / "frames").string() + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.out;
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

// From the program's first moments to its last, a stop signal ends the run
// by that signal and leaves nothing: not while the outputs are opened and
// the stored data dumped (the video's encoder takes a while to start, after
// the other files are made), not while the run is under way.
TEST(RecorderRun, AStopSignalAtAnyMomentLeavesNothing) {
    const fs::path dir = freshDir("signal-edges");
    const std::string d = dir.string();
    for (int ms = 5; ms <= 80; ms += 5) {
        fs::create_directories(dir);
        const Result r =
            runProgram("timeout --preserve-status -s TERM " + std::to_string(ms / 1000.0) + " " +
                       std::string(INTRO_RECORD) + " --frames 1000000 --quiet --dump-assets " + d +
                       "/assets --frame-hashes " + d + "/h.txt --wav " + d + "/a.wav --png " + d +
                       "/frames --png-frames 1 --video " + d + "/v.mp4 2>&1 >/dev/null");
        EXPECT_EQ(r.status, 128 + SIGTERM) << ms << " ms: " << r.out;
        EXPECT_TRUE(fs::is_empty(dir)) << ms << " ms: " << fs::directory_iterator(dir)->path();
        fs::remove_all(dir);
    }
}

// A full disk while a PNG is written is said once, in the program's own
// words, not the PNG library's as well.
TEST(RecorderRun, AFullDiskUnderThePngsIsOneLine) {
    const fs::path dir = freshDir("png-full");
    fs::create_directories(dir);
    // A frame of the show well under way: its PNG is larger than the stream's
    // buffer, so the failure comes inside the PNG library's writing.
    const Result r = recorderErrors("--frames 200 --png-frames 200 --quiet --png " + dir.string(),
                                    "ulimit -f 1; trap '' XFSZ; exec ");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "intro-record: cannot write " + (dir / "frame-000200.png").string() +
                         ": File too large\n");
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

// The exit message is part of the run: when standard output cannot take
// it, the run failed, and its files go as a failed run's do.
TEST(RecorderRun, ALostExitMessageFailsTheRunAndLeavesNothing) {
    const fs::path dir = freshDir("message-lost");
    fs::create_directories(dir);
    const std::string wav = (dir / "a.wav").string();
    std::ofstream(dir / "a.wav") << "older";
    const Result r = runProgram(std::string(INTRO_RECORD) + " --frames 70 --quiet --wav " + wav +
                                " --png " + (dir / "frames").string() + " 2>&1 >/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "intro-record: cannot write standard output: No space left on device\n");
    EXPECT_EQ(readFile(dir / "a.wav"), "older");
    EXPECT_EQ(entries(dir), 1u);
    fs::remove_all(dir);
}

TEST(RecorderRun, AWavOnStandardOutputMovesTheExitMessageToStandardError) {
    const Result wav =
        runProgram(std::string(INTRO_RECORD) + " --frames 70 --quiet --wav - 2>/dev/null");
    EXPECT_EQ(wav.status, 0);
    ASSERT_GT(wav.out.size(), 44u);
    EXPECT_EQ(wav.out.substr(0, 4), "RIFF");
    // A pipe cannot be rewound: the sizes say "to the end", as streamed WAV does.
    EXPECT_EQ(u32le(wav.out, 4), 0xFFFFFFFFu);
    EXPECT_EQ(u32le(wav.out, 40), 0xFFFFFFFFu);
    const Result message = recorderErrors("--frames 70 --quiet --wav -");
    EXPECT_EQ(message.out.substr(0, 31), "FANATICO presents Glimmerkeep 2");
}

// A golden list checked in, against the one the recorder writes now with
// `args` and the list's option: the first differing line is the one shown,
// with the command that rewrites the list after an intended change.
void expectGolden(const std::string& args, const std::string& option, const std::string& name) {
    const fs::path dir = freshDir("golden");
    fs::create_directories(dir);
    const fs::path list = dir / name;
    const std::string recording = args + " --quiet " + option + " ";
    ASSERT_EQ(runRecorder(recording + list.string()).status, 0);
    const fs::path golden = fs::path(INTRO_GOLDEN_DIR) / name;
    const std::string expected = readFile(golden);
    const std::string actual = readFile(list);
    ASSERT_FALSE(expected.empty());
    if (actual != expected) {
        const std::string regenerate =
            "if the change is intended, rewrite the golden and review its diff:\n    " +
            std::string(INTRO_RECORD) + " " + recording + golden.string();
        std::istringstream a(actual), e(expected);
        std::string lineA, lineE;
        while (std::getline(e, lineE) && std::getline(a, lineA)) {
            ASSERT_EQ(lineA, lineE) << "first differing line of " << name << "; " << regenerate;
        }
        FAIL() << "the lists of " << name << " differ in length; " << regenerate;
    }
    fs::remove_all(dir);
}

// The per-frame hashes of the picture and palette, and of the OPL2 register
// writes, checked in. Release and debug builds both run these, so they also
// show the run is deterministic. After an intended change (the picture's
// data, an edit of the song), rewrite the file and review its diff:
//   intro-record --frames 1200 --quiet --frame-hashes tests/golden/frame-hashes.txt
//   intro-record --frames 3500 --quiet --opl-hashes tests/golden/opl-hashes.txt
TEST(RecorderRun, FramesMatchTheGoldenHashes) {
    expectGolden("--frames 1200", "--frame-hashes", "frame-hashes.txt");
}

// 50 s: one pass of the song (48 s) and the start of the next.
TEST(RecorderRun, OplWritesMatchTheGoldenHashes) {
    expectGolden("--frames 3500", "--opl-hashes", "opl-hashes.txt");
}

} // namespace
