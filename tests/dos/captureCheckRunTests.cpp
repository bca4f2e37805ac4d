// dos-capture-check as the DOSBox test runs it: its verdicts, its figures
// and its exit status, on tiny capture files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tests/dos/oplCaptureFixtures.h"
#include "tests/host/runProgram.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is on disk before the
// checker is started.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Three notes on channel 0, `stepMs` apart, the last at F-number 0x1xx.
std::vector<std::uint8_t> droTune(std::uint8_t stepMs, std::uint8_t lastFnumber) {
    // A short delay of value v lasts v + 1 ms, so 100 ms is stored as 99.
    const std::uint8_t wait = static_cast<std::uint8_t>(stepMs - 1);
    // A note counts only when the key bit, 0x20, goes from clear to set, so 0x12 releases the
    // channel before each later key-on. The closing 0x31 supplies the high F-number bits: with
    // 0x50 below them the note is 0x150.
    return droFile({0x00, 0x44, 0x01, 0x32, fixtureShortDelay, wait, 0x01, 0x12, 0x01, 0x32,
                    fixtureShortDelay, wait, 0x00, lastFnumber, 0x01, 0x12, 0x01, 0x31});
}

// The same three notes 100 ms (4410 samples) apart, after a start-up.
std::vector<std::uint8_t> vgmTune() {
    // The opening wait of 0x1000 samples leaves the speed unchanged, since that is measured from
    // the first key-on.
    return vgmFile({0x5A, 0x01, 0x20, 0x61, 0x00, 0x10, 0x5A, 0xA0, 0x44, 0x5A, 0xB0,
                    0x32, 0x61, 0x3A, 0x11, 0x5A, 0xB0, 0x12, 0x5A, 0xB0, 0x32, 0x61,
                    0x3A, 0x11, 0x5A, 0xA0, 0x50, 0x5A, 0xB0, 0x12, 0x5A, 0xB0, 0x31});
}

class CaptureCheckRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes running at the same time out of each other's
        // files.
        dir = fs::temp_directory_path() / ("capture-check-" + std::to_string(getpid()));
        fs::create_directories(dir);
        writeFile(dir / "same.dro", droTune(100, 0x50));
        writeFile(dir / "fast.dro", droTune(99, 0x50));
        writeFile(dir / "wrong.dro", droTune(100, 0x51));
        // Dropping 3 of the 18 body bytes leaves 7 whole pairs, while the header still says 9.
        std::vector<std::uint8_t> cut = droTune(100, 0x50);
        cut.resize(cut.size() - 3);
        writeFile(dir / "cut.dro", cut);
        writeFile(dir / "host.vgm", vgmTune());
    }
    void TearDown() override { fs::remove_all(dir); }

    ProgramResult check(const std::string& args) {
        // Running inside dir lets the cases use bare file names, and 2>&1 brings error messages
        // into the searched text.
        return runProgram("cd " + dir.string() + " && " DOS_CAPTURE_CHECK " " + args + " 2>&1");
    }

    fs::path dir;
};

TEST_F(CaptureCheckRun, GivesItsVerdictByExitStatus) {
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    // Status 0 is a pass, 1 a failed comparison, 2 unusable arguments or files. The notes of
    // fast.dro span 198 ms against the host's 200, so the ratio is 200 / 198 = 1.01010 and the
    // rate 70 x 1.01010 = 70.707: inside 2 %, outside 0.5 %. Without --min-notes, 50 are wanted,
    // so even three matching notes fail.
    const Case cases[] = {
        {"--help", 0, "usage: dos-capture-check --dro"},
        {"--dro same.dro --vgm host.vgm --min-notes 3", 0,
         "notes matched: 3 of the capture's 3 (the host's recording has 3)\n"
         "speed: 1.00000 of the host's, 70.000 frames per second\n"},
        {"--dro same.dro --vgm host.vgm", 1, "TOO FEW: 3 notes matched, 50 wanted"},
        {"--dro wrong.dro --vgm host.vgm --min-notes 3", 1, "MISMATCH: key-on 3 differs"},
        {"--dro fast.dro --vgm host.vgm --min-notes 3 --speed-tolerance 2", 0,
         "70.707 frames per second"},
        {"--dro fast.dro --vgm host.vgm --min-notes 3 --speed-tolerance 0.5", 1,
         "SPEED OFF: 1.01010 is more than 0.5 % from 1"},
        {"", 2, "needs both --dro and --vgm"},
        {"--dro same.dro --vgm", 2, "--vgm needs a value"},
        {"--dro same.dro --vgm host.vgm --min-notes some", 2, "--min-notes takes a whole number"},
        {"--dro same.dro --vgm host.vgm --loud", 2, "unknown argument --loud"},
        {"--dro gone.dro --vgm host.vgm", 2, "cannot read gone.dro"},
        {"--dro cut.dro --vgm host.vgm", 2, "cut.dro: cut short: the header promises 9 pairs"},
        {"--dro host.vgm --vgm same.dro", 2, "host.vgm: not a DOSBox raw OPL capture"},
    };
    // EXPECT, unlike ASSERT, lets the remaining cases run after one fails.
    for (const Case& c : cases) {
        const ProgramResult r = check(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

} // namespace
