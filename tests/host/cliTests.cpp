// The command-line habits and the output files the programs share: the
// splitting of options, the numbers a user may type, which paths are the
// same file, what a failed run leaves, and the WAV's two forms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/cli/commandLine.h"
#include "host/cli/outputFiles.h"
#include "host/wav/wavFile.h"
#include "tests/host/testFiles.h"

namespace {

namespace fs = std::filesystem;

// The second field says whether an option takes a value, the third is its short name. Both
// SplitArguments tests use this table.
constexpr KnownOption options[] = {helpOption, versionOption, {"--quiet", false, "-q"}, {"--frames", true}};

// Writes the items as one string, so that a case can compare order, names and values at once. An
// operand has no option name and shows as "[|x]"; an option without a value shows as "[--quiet|]".
std::string joined(const std::vector<Argument>& items) {
    std::string s;
    for (const Argument& a : items) {
        s += "[" + a.option + "|" + a.value + "]";
    }
    return s;
}

TEST(SplitArguments, TakesBothValueFormsShortNamesAndOperands) {
    struct Case {
        std::vector<std::string> args;
        const char* items;
    };
    // The rows fix the finer rules: only the first '=' separates, so "--frames=a=b" has the value
    // "a=b"; an empty value after '=' is still a value; a lone "-" is a value or an operand, not
    // an option; and a short name is reported as its long one.
    const Case cases[] = {
        {{"--frames", "10"}, "[--frames|10]"},
        {{"--frames=10"}, "[--frames|10]"},
        {{"--frames="}, "[--frames|]"},
        {{"--frames=a=b"}, "[--frames|a=b]"},
        {{"--frames", "-"}, "[--frames|-]"},
        {{"-q", "x", "-"}, "[--quiet|][|x][|-]"},
        {{"--", "-q", "--frames"}, "[|-q][|--frames]"},
        // The scan stops where the program does: at --help or --version.
        {{"--version", "--bogus"}, "[--version|]"},
        {{"-h", "--frames"}, "[--help|]"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto items = splitArguments(c.args, options, error);
        ASSERT_TRUE(items) << error;
        EXPECT_EQ(joined(*items), c.items);
    }
}

TEST(SplitArguments, RefusesUnknownOptionsAndMisplacedValues) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Short names match whole words only, so "-qx" is not split into two options and "-q=1" is not
    // cut at the '='. An unknown long option is named without its value. The last row shows that
    // the scan goes from left to right: the bad option is met before --help can stop it.
    const Case cases[] = {
        {{"-V"}, "unknown option -V"},
        {{"-qx"}, "unknown option -qx"},
        {{"--nope=3"}, "unknown option --nope"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"-q=1"}, "unknown option -q=1"},
        {{"--frames"}, "--frames needs a value"},
        {{"--bogus", "--help"}, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(splitArguments(c.args, options, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(CommandLine, UsageErrorsAndTheVersionAreOneLine) {
    EXPECT_EQ(usageErrorLine("amdplay", "unknown option -V"),
              "amdplay: unknown option -V; try 'amdplay --help'");
    const std::string version = versionLine("intro");
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(version.rfind("intro (fanatico-intro) ", 0), 0u) << version;
    EXPECT_EQ(version.find('\n'), std::string::npos);
}

TEST(CommandLine, NumbersAreDigitsOnly) {
    EXPECT_EQ(parseWholeNumber("0"), 0u);
    EXPECT_EQ(parseWholeNumber("956"), 956u);
    // The largest 64-bit value is accepted, and the number one above it, the last text in the list
    // below, is refused instead of wrapping to 0.
    EXPECT_EQ(parseWholeNumber("18446744073709551615"), UINT64_MAX);
    for (const char* text : {"", " 1", "1 ", "+1", "-1", "0x10", "1e3", "1.0", "18446744073709551616"}) {
        EXPECT_FALSE(parseWholeNumber(text)) << text;
    }
    EXPECT_EQ(parseDecimal("2"), 2.0);
    EXPECT_EQ(parseDecimal("2.5"), 2.5);
    EXPECT_EQ(parseDecimal(".5"), 0.5);
    // A digit must follow the point, so "2." is refused although ".5" is accepted. Signs, spaces,
    // hex, exponents, "inf" and "nan" are forms that the C library's strtod would take.
    for (const char* text : {"", ".", "2.", " 2", "2 ", "+2", "-2", "0x10", "1e3", "inf", "nan", "1.2.3"}) {
        EXPECT_FALSE(parseDecimal(text)) << text;
    }
}

// A folder of its own per test process, removed at the end.
class Scratch : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Ids are reused, so whatever an earlier process left under the same name is removed
        // first.
        dir = fs::temp_directory_path() / ("cli-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path at(const std::string& name) const { return dir / name; }
    // Makes a one-byte file and returns its path. The stream is a temporary, closed at the end of
    // its statement, so the file is complete on return. Its folder must already exist, because
    // opening a stream makes none.
    fs::path make(const std::string& name) const {
        std::ofstream(at(name)) << "x";
        return at(name);
    }

    fs::path dir;
};

using PathCollision = Scratch;

TEST_F(PathCollision, FindsTheSameFileByAnyNameAndLetsDevicesRepeat) {
    const fs::path module = make("m.amd");
    fs::create_symlink(module, at("link.amd"));
    fs::create_hard_link(module, at("hard.amd"));
    // This folder has to exist for "sub/../new.wav" below to be a path the system can resolve.
    fs::create_directories(at("sub"));
    const NamedPath input{"the module", module};
    struct Case {
        std::vector<NamedPath> outputs;
        const char* collision; // nullptr: none
    };
    // The link rows need more than a comparison of names, as a hard link has a path of its own.
    // The new.wav row has no file on disk to compare yet, so there the paths themselves must be
    // reduced to one. Two folders may coincide, but a folder and a file may not.
    const Case cases[] = {
        {{{"--vgm", module}}, "is the same file as the module"},
        {{{"--vgm", at("link.amd")}}, "is the same file as the module"},
        {{{"--vgm", at("hard.amd")}}, "is the same file as the module"},
        {{{"--wav", at("new.wav")}, {"--vgm", at("sub/../new.wav")}}, "are the same file"},
        {{{"--wav", "-"}, {"--vgm", "-"}}, "--wav and --vgm would both write to standard output"},
        {{{"--png", at("out"), NamedPath::Kind::folder}, {"--wav", at("out")}}, "are the same file"},
        {{{"--wav", at("a.wav")}, {"--vgm", at("a.vgm")}}, nullptr},
        {{{"--wav", "/dev/null"}, {"--vgm", "/dev/null"}}, nullptr},
        {{{"--png", at("out"), NamedPath::Kind::folder}, {"--dump-assets", at("out"), NamedPath::Kind::folder}},
         nullptr},
    };
    for (const Case& c : cases) {
        const auto collision = findPathCollision(c.outputs, {&input, 1});
        if (c.collision == nullptr) {
            EXPECT_FALSE(collision) << *collision;
        } else {
            ASSERT_TRUE(collision) << c.outputs[0].path;
            // Only a part of the message is compared, because the full text may hold this run's
            // temporary paths.
            EXPECT_NE(collision->find(c.collision), std::string::npos) << *collision;
        }
    }
}

using OutputPaths = Scratch;

TEST_F(OutputPaths, EachIsCheckedBeforeAnythingIsWritten) {
    fs::create_directories(at("folder"));
    make("file");
    struct Case {
        NamedPath output;
        const char* refusal; // nullptr: it can be made
    };
    // A folder may lack its parents, as "a/b/c" does, since they can be made along with it; a file
    // needs its parent to exist. The refusals end in the system's own texts for ENOENT, EISDIR and
    // ENOTDIR.
    const Case cases[] = {
        {{"--wav", at("new.wav")}, nullptr},
        {{"--wav", "-"}, nullptr},
        {{"--png", at("a/b/c"), NamedPath::Kind::folder}, nullptr},
        {{"--png", at("folder"), NamedPath::Kind::folder}, nullptr},
        {{"--vgm", at("no/such/x.vgm")}, "No such file or directory"},
        {{"--wav", at("folder")}, "Is a directory"},
        {{"--vgm", at("file/x.vgm")}, "Not a directory"},
        {{"--png", at("file/frames"), NamedPath::Kind::folder}, "Not a directory"},
    };
    for (const Case& c : cases) {
        const auto refusal = checkOutputPaths({&c.output, 1});
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal) << *refusal;
        } else {
            ASSERT_TRUE(refusal) << c.output.path;
            EXPECT_EQ(*refusal, "cannot write " + c.output.path.string() + ": " + c.refusal);
        }
    }
    EXPECT_FALSE(fs::exists(at("a"))); // checking makes nothing
}

using PartialOutputsTest = Scratch;

TEST_F(PartialOutputsTest, AFailedRunRemovesWhatItMadeAndAKeptOneStays) {
    {
        // Removal happens in the destructor, so each part of this test has a block of its own and
        // looks at the disk after the block has ended.
        PartialOutputs partial;
        std::string error;
        // Both "new" and "new/frames" are made here, and both must go again. The frame added next
        // lies inside them, so it has to be removed before its folders can be empty.
        ASSERT_TRUE(makeFolders(at("new/frames"), partial, error)) << error;
        partial.addFile(make("new/frames/frame-000001.png"));
        partial.addFile(make("a.wav"));
        // The link is made before its target exists, which is allowed; the next line then creates
        // the target.
        fs::create_symlink(at("b.wav"), at("link.wav"));
        make("b.wav");
        partial.addFile(at("link.wav")); // the file written through the link goes
        partial.addFile("/dev/null");    // never a device
        partial.addFile("-");
    }
    EXPECT_FALSE(fs::exists(at("new")));
    EXPECT_FALSE(fs::exists(at("a.wav")));
    EXPECT_FALSE(fs::exists(at("b.wav")));
    EXPECT_TRUE(fs::exists("/dev/null"));
    {
        PartialOutputs partial;
        partial.addFile(make("kept.wav"));
        partial.keep();
    }
    EXPECT_TRUE(fs::exists(at("kept.wav")));
    {
        PartialOutputs partial;
        std::string error;
        // The folder was made by this run, but the file put into it is never added to partial.
        // Removing the folder with all its contents would destroy that file.
        ASSERT_TRUE(makeFolders(at("shared"), partial, error));
        make("shared/someone-elses.txt"); // a folder that holds other files stays
    }
    EXPECT_TRUE(fs::exists(at("shared/someone-elses.txt")));
}

// Reads a little-endian number by starting at its highest byte: 34 12 gives 0x12, then 0x12 << 8 |
// 0x34 = 0x1234. The cast to an unsigned byte matters where char is signed, since a byte such as
// 0xFF would otherwise set all the higher bits.
std::uint64_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

using WavForms = Scratch;

// A stand-in for the 32-bit limit, 1000 bytes, shows both forms.
TEST_F(WavForms, SoundThatFitsIsAPlainWavAndLongerSoundIsRf64) {
    constexpr std::uint64_t standInLimit = 1000;
    const std::vector<std::int16_t> samples(600, 0x1234);
    {
        WavWriter wav(standInLimit);
        // The last argument is the number of samples to come, from which the form is chosen at
        // opening. 400 samples of two bytes make 800 bytes, under the limit of 1000.
        ASSERT_TRUE(wav.open(at("short.wav"), 48000, 400)) << wav.error();
        ASSERT_TRUE(wav.append({samples.data(), 400}));
        ASSERT_TRUE(wav.close()) << wav.error();
        EXPECT_FALSE(wav.isRf64());
    }
    const std::string plain = readFile(at("short.wav"));
    // The 44 bytes are 12 of RIFF header, 24 of format chunk and 8 of data chunk header.
    ASSERT_EQ(plain.size(), 44u + 800);
    EXPECT_EQ(plain.substr(0, 4), "RIFF");
    EXPECT_EQ(le(plain, 4, 4), plain.size() - 8);
    EXPECT_EQ(plain.substr(36, 4), "data");
    EXPECT_EQ(le(plain, 40, 4), 800u);
    {
        WavWriter wav(standInLimit);
        // 600 samples make 1200 bytes, over the limit. They are appended in two pieces to show
        // that the sizes cover the whole sound, not just one call.
        ASSERT_TRUE(wav.open(at("long.wav"), 48000, 600)) << wav.error();
        ASSERT_TRUE(wav.append({samples.data(), 250}));
        ASSERT_TRUE(wav.append({samples.data() + 250, 350}));
        ASSERT_TRUE(wav.close()) << wav.error();
        EXPECT_TRUE(wav.isRf64());
    }
    const std::string rf64 = readFile(at("long.wav"));
    // The header is 36 bytes longer than the plain one: a ds64 chunk of 8 bytes of header and 28
    // of content stands before the format chunk.
    ASSERT_EQ(rf64.size(), 80u + 1200);
    EXPECT_EQ(rf64.substr(0, 4), "RF64");
    // All ones in a 32-bit size field means that the real size is in the ds64 chunk; the data
    // chunk does the same.
    EXPECT_EQ(le(rf64, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(rf64.substr(8, 8), "WAVEds64");
    // Three 64-bit numbers and a 32-bit table length: 8 + 8 + 8 + 4.
    EXPECT_EQ(le(rf64, 16, 4), 28u);
    EXPECT_EQ(le(rf64, 20, 8), rf64.size() - 8); // the RIFF size
    EXPECT_EQ(le(rf64, 28, 8), 1200u);           // the data size
    EXPECT_EQ(le(rf64, 36, 8), 600u);            // the sample count
    EXPECT_EQ(rf64.substr(48, 4), "fmt ");
    EXPECT_EQ(rf64.substr(56, 16), plain.substr(20, 16)); // the same format
    EXPECT_EQ(rf64.substr(72, 4), "data");
    EXPECT_EQ(le(rf64, 76, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le(rf64, 80, 2), 0x1234u);
}

TEST_F(WavForms, MoreSoundThanAPlainWavCountsIsAnErrorNeverACut) {
    WavWriter wav(1000);
    // Opening for 400 samples settles on the plain form, whose header has no room for larger
    // sizes. The 600 appended below need 1200 bytes, so the writer must refuse them, and close
    // must go on reporting the failure.
    ASSERT_TRUE(wav.open(at("a.wav"), 48000, 400));
    const std::vector<std::int16_t> samples(600, 1);
    EXPECT_FALSE(wav.append(samples));
    EXPECT_NE(wav.error().find("longer than a WAV's 32-bit sizes can count"), std::string::npos)
        << wav.error();
    EXPECT_FALSE(wav.close());
}

TEST_F(WavForms, AFullDiskIsReportedWithItsReason) {
    WavWriter wav;
    // This Linux device opens normally and fails each write for lack of space, so the error can
    // only show once data reaches it. The 65536 samples are 128 KiB.
    ASSERT_TRUE(wav.open("/dev/full", 48000, 1 << 20));
    const std::vector<std::int16_t> samples(1 << 16, 1);
    EXPECT_FALSE(wav.append(samples)); // more than the stream's buffer
    EXPECT_EQ(wav.error(), "cannot write /dev/full: No space left on device");
}

} // namespace
