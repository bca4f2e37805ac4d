// The recorder run as a user runs it: its output files, its exit message on
// standard output, its errors, and the golden per-frame hashes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/host/runProgram.h"

namespace {

namespace fs = std::filesystem;

using Result = ProgramResult;

// Arguments are pasted into a command line unquoted, so the shell splits them and a path with a
// space would break. Standard error is dropped, which leaves Result.out holding standard output
// alone.
Result runRecorder(const std::string& args) {
    return runProgram(std::string(INTRO_RECORD) + " " + args + " 2>/dev/null");
}

fs::path freshDir(const std::string& name) {
    // Per process, so that runs in other checkouts on the machine keep apart.
    const fs::path dir = fs::temp_directory_path() /
                         ("intro-record-test-" + name + "-" + std::to_string(getpid()));
    // Clears the folder but does not make it again. Tests that write a plain file into it call
    // create_directories first, while the PNG and asset tests hand over a path that does not exist
    // yet.
    fs::remove_all(dir);
    return dir;
}

// A file that cannot be opened reads as an empty string, not an error, so callers check the size
// or content before indexing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RecorderRun, WritesTheListedFramesAndPrintsTheExitMessage) {
    const fs::path dir = freshDir("png");
    const Result r = runRecorder("--frames 12 --quiet --png " + dir.string() +
                                 " --png-frames 1,3-4,12,40");
    EXPECT_EQ(r.status, 0);
    // One less than the 101 bytes of the dumped exitmessage.bin, whose last byte is the '$' that
    // ends a DOS string and is not printed.
    EXPECT_EQ(r.out.size(), 100u);
    EXPECT_EQ(r.out.substr(0, 31), "FANATICO presents Glimmerkeep 2");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified. The zero-padded frame numbers make name order the same as
    // frame order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000003.png",
                                               "frame-000004.png", "frame-000012.png"}));
    const std::string png = readFile(dir / "frame-000001.png");
    // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes. IHDR's data starts at 16, and
    // width and height take 8 bytes, which puts the bit depth at 24 and the colour type at 25.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png[24], 8); // bit depth
    EXPECT_EQ(png[25], 3); // indexed colour
    // pHYs: 6 pixels across a unit for 5 down, the unit unstated: each
    // pixel 5 wide to 6 tall, the 320 x 200 picture at 4:3.
    const std::size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // The explicit length of 9 is needed because the expected bytes contain zeros, where a plain C
    // string would end.
    EXPECT_EQ(png.substr(phys + 4, 9), std::string("\0\0\0\6\0\0\0\5\0", 9));
    EXPECT_NE(png.find("tEXtComment"), std::string::npos);
    EXPECT_NE(readFile(dir / "frame-000012.png").find("frame 12 of the Glimmerkeep 2 intro, written by intro-record"),
              std::string::npos);
    // Not reached when an ASSERT fails, since that returns from the test at once and leaves the
    // folder in place.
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
    // Follows directly on the nine bytes above: 0x426 + 9 = 0x42F.
    EXPECT_EQ(song[0x42F], 0x11);
    fs::remove_all(dir);
}

// The register writes of a VGM file by the sample they fall on.
std::vector<std::pair<std::uint32_t, int>> vgmWrites(const std::string& f) {
    // Little-endian read. The casts to unsigned char keep bytes of 0x80 and up from being
    // sign-extended into the higher bits.
    auto u32 = [&f](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(f[at]) |
                                          static_cast<unsigned char>(f[at + 1]) << 8 |
                                          static_cast<unsigned char>(f[at + 2]) << 16 |
                                          static_cast<unsigned char>(f[at + 3]) << 24);
    };
    std::vector<std::pair<std::uint32_t, int>> writes;
    std::uint32_t sample = 0;
    // The data offset stored at 0x34 counts from its own position, so a stored 0x0C means the
    // commands start at 0x40.
    for (std::size_t p = 0x34 + u32(0x34); p < f.size();) {
        const auto c = static_cast<unsigned char>(f[p]);
        // An OPL2 write is three bytes: command, register, value. The value is skipped, and the
        // write takes the time summed from the waits before it.
        if (c == 0x5A) {
            writes.push_back({sample, static_cast<unsigned char>(f[p + 1])});
            p += 3;
        } else if (c == 0x61) {
            // A 16-bit little-endian wait: one frame of 630 samples is the bytes 76 02.
            sample += static_cast<unsigned char>(f[p + 1]) | static_cast<unsigned char>(f[p + 2]) << 8;
            p += 3;
        } else if (c >= 0x70 && c <= 0x7F) {
            // The short waits carry their length in the command: 0x70 is 1 sample, 0x7F is 16.
            sample += c - 0x6F;
            ++p;
        } else {
            // Anything else has to be the end mark, on the file's last byte, with the waits adding
            // up to the header's total at 0x18. An unknown command fails here and ends the loop,
            // as its length is not known.
            EXPECT_EQ(c, 0x66);
            EXPECT_EQ(p + 1, f.size());
            EXPECT_EQ(u32(0x18), sample);
            break;
        }
    }
    return writes;
}

TEST(RecorderRun, WritesTheRunsOplTrafficAsVgm) {
    const fs::path dir = freshDir("vgm");
    fs::create_directories(dir);
    ASSERT_EQ(runRecorder("--frames 20 --quiet --vgm " + (dir / "run.vgm").string()).status, 0);
    const std::string f = readFile(dir / "run.vgm");
    // vgmWrites reads header fields without checking bounds, so a short file has to stop the test
    // here.
    ASSERT_GT(f.size(), 0x80u);
    EXPECT_EQ(f.substr(0, 4), "Vgm ");
    const auto writes = vgmWrites(f);
    // The start-up's probe and reset first; the song's first row in frame 9;
    // the exit's reset after frame 20.
    ASSERT_GT(writes.size(), 2u * 257);
    EXPECT_EQ(writes[0], (std::pair<std::uint32_t, int>{0, 2}));
    // VGM time runs at 44100 samples a second, 630 to a frame at 70 frames a second. Frame 9
    // begins after eight frames, at sample 5040.
    EXPECT_EQ(writes[257].first, 630u * 8);
    EXPECT_EQ(writes[writes.size() - 257].first, 630u * 20);
    for (const auto& [sample, reg] : writes) {
        EXPECT_EQ(sample % 630, 0u);
    }
    fs::remove_all(dir);
}

TEST(RecorderRun, WithoutTheOplCardTheRunIsSilentAndEndsAsUsual) {
    const fs::path dir = freshDir("no-opl");
    fs::create_directories(dir);
    const Result r = runRecorder("--frames 30 --quiet --no-opl --vgm " + (dir / "run.vgm").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 31), "FANATICO presents Glimmerkeep 2");
    // With no writes, vgmWrites still checks the end mark and the total length.
    EXPECT_TRUE(vgmWrites(readFile(dir / "run.vgm")).empty());
    fs::remove_all(dir);
}

TEST(RecorderRun, BadOptionsExitWithStatusTwo) {
    for (const char* args : {"--frames 0", "--frames", "--nope", "--png-frames 1"}) {
        const Result r = runRecorder(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    EXPECT_EQ(runRecorder("--help").status, 0);
}

std::uint32_t u32le(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Takes the highest byte first, so 80 BB 00 00 builds up as 0, 0, 0xBB, 0xBB80, which is
    // 48000.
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
    for (const Case c : {Case{"", 48000}, Case{"--rate native", 49716}, Case{"--rate 22050", 22050}}) {
        const std::string args = "--frames 70 --quiet " + std::string(c.rate) + " --wav ";
        ASSERT_EQ(runRecorder(args + (dir / "a.wav").string()).status, 0) << c.rate;
        ASSERT_EQ(runRecorder(args + (dir / "b.wav").string()).status, 0) << c.rate;
        const std::string wav = readFile(dir / "a.wav");
        EXPECT_EQ(wav, readFile(dir / "b.wav")) << c.rate;
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own first 8 bytes, and the data size at 40 leaves out the
        // whole 44-byte header.
        EXPECT_EQ(u32le(wav, 4), wav.size() - 8);
        EXPECT_EQ(u32le(wav, 24), c.hz);
        EXPECT_EQ(u32le(wav, 40), wav.size() - 44);
        // 70 frames are one second, and the exit path adds a little.
        const double seconds = (wav.size() - 44) / 2.0 / c.hz;
        // At two bytes a sample, 48000 Hz needs at least 96000 data bytes and fewer than 105600.
        EXPECT_GE(seconds, 1.0) << c.rate;
        EXPECT_LT(seconds, 1.1) << c.rate;
    }
    // An output that cannot be opened gives status 1, apart from the 2 of a bad option.
    EXPECT_EQ(runRecorder("--frames 1 --quiet --wav " + (dir / "no" / "such" / "dir.wav").string()).status, 1);
    fs::remove_all(dir);
}

// The per-frame hashes of the picture and palette, checked in. Release and
// debug builds both run this, so it also shows the run is deterministic.
// After an intended change, rewrite the file with
//   intro-record --frames 1200 --quiet --frame-hashes tests/golden/frame-hashes.txt
TEST(RecorderRun, FramesMatchTheGoldenHashes) {
    const fs::path dir = freshDir("golden");
    fs::create_directories(dir);
    const fs::path hashes = dir / "frame-hashes.txt";
    ASSERT_EQ(runRecorder("--frames 1200 --quiet --frame-hashes " + hashes.string()).status, 0);
    const std::string expected = readFile(fs::path(INTRO_GOLDEN_DIR) / "frame-hashes.txt");
    const std::string actual = readFile(hashes);
    // A missing golden file reads as empty and is caught here, before the comparison.
    ASSERT_FALSE(expected.empty());
    if (actual != expected) {
        std::istringstream a(actual), e(expected);
        std::string lineA, lineE;
        // Stops at the end of the shorter list. If every shared line agrees, the difference lies
        // past that point and the FAIL below reports it.
        while (std::getline(e, lineE) && std::getline(a, lineA)) {
            ASSERT_EQ(lineA, lineE) << "first differing frame";
        }
        FAIL() << "the hash lists differ in length";
    }
    fs::remove_all(dir);
}

} // namespace
