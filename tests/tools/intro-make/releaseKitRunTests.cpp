// intro-make --kit: the release kit as archives take it, read back entry
// by entry through its central directory, and the same bytes from the same
// sources.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/host/runProgram.h"
#include "tests/host/scratchFolder.h"
#include "tests/host/testFiles.h"

namespace {

namespace fs = std::filesystem;

using ReleaseKitRun = ScratchFolder;

std::uint32_t u16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    return u16At(bytes, at) | u16At(bytes, at + 2) << 16;
}

struct ReadEntry {
    std::uint32_t method, time, date, crc;
    std::string bytes; // inflated
};

std::string inflated(const std::string& packed, std::size_t size) {
    std::string out(size, '\0');
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    inflateEnd(&stream);
    return out;
}

// The entries by the central directory, each checked against its local
// header, in the directory's order.
std::vector<std::pair<std::string, ReadEntry>> readZip(const std::string& zip) {
    constexpr std::size_t endRecordBytes = 22;
    const std::size_t end = zip.size() - endRecordBytes;
    EXPECT_EQ(u32At(zip, end), 0x06054B50u);
    const std::uint32_t count = u16At(zip, end + 10);
    std::size_t at = u32At(zip, end + 16);
    EXPECT_EQ(at + u32At(zip, end + 12), end);
    std::vector<std::pair<std::string, ReadEntry>> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(u32At(zip, at), 0x02014B50u);
        const std::uint32_t nameLength = u16At(zip, at + 28);
        const std::string name = zip.substr(at + 46, nameLength);
        const std::size_t local = u32At(zip, at + 42);
        EXPECT_EQ(u32At(zip, local), 0x04034B50u) << name;
        // The local header repeats the directory's fields from the version on.
        EXPECT_EQ(zip.substr(local + 4, 26), zip.substr(at + 6, 26)) << name;
        const std::uint32_t method = u16At(zip, at + 10);
        const std::string packed = zip.substr(local + 30 + nameLength, u32At(zip, at + 20));
        const std::size_t size = u32At(zip, at + 24);
        ReadEntry entry{method, u16At(zip, at + 12), u16At(zip, at + 14), u32At(zip, at + 16),
                        method == 8 ? inflated(packed, size) : packed};
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                        static_cast<uInt>(entry.bytes.size())),
                  entry.crc)
            << name;
        entries.emplace_back(name, entry);
        at += 46 + nameLength;
    }
    return entries;
}

std::vector<std::string> dosLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class ReleaseKitFromOwnShow : public ReleaseKitRun {
protected:
    void SetUp() override {
        ReleaseKitRun::SetUp();
        // Within the test's own folder, known only once the fixture has made it:
        // a page folder shared by tests running at once is rewritten under them.
        page = dir / "page";
        if (!fs::exists(INTRO_DOS_PROGRAM)) {
            GTEST_SKIP() << "no INTRO.EXE in this build";
        }
        fs::create_directories(page);
        std::ofstream(page / "index.html") << "<html><head></head><body></body></html>\n";
        std::ofstream(page / "intro.js") << "// the page's program\n";
        std::ofstream(page / "preview.png") << "the built-in show's frame\n";
    }
    ProgramResult make(const fs::path& out, const std::string& kit) {
        return runProgram(std::string(INTRO_MAKE) + " " + INTRO_OWN_SHOW + " -o " + out.string() +
                          " --page " + page.string() + " --kit " + kit + " 2>&1");
    }
    fs::path page;
};

TEST_F(ReleaseKitFromOwnShow, HoldsTheReleaseInTheFormArchivesTake) {
    const ProgramResult r = make(dir / "out", "own.zip");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto entries = readZip(readFile(dir / "out" / "own.zip"));
    std::vector<std::string> names;
    std::map<std::string, std::string> files;
    for (const auto& [name, entry] : entries) {
        names.push_back(name);
        files[name] = entry.bytes;
        EXPECT_EQ(entry.time, 0u) << name;
        EXPECT_EQ(entry.date, 0x21u) << name; // 1 January 1980
        EXPECT_TRUE(entry.method == 0 || entry.method == 8) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"FILE_ID.DIZ", "INTRO.EXE", "own.nfo", "own.png",
                                               "web/index.html", "web/intro.js", "web/preview.png",
                                               "web/show.dat"}));
    EXPECT_EQ(files["INTRO.EXE"], readFile(dir / "out" / "INTRO.EXE"));
    EXPECT_EQ(files["web/show.dat"], readFile(dir / "out" / "show.dat"));
    EXPECT_EQ(files["web/index.html"], readFile(dir / "out" / "web" / "index.html"));

    const std::vector<std::string> diz = dosLines(files["FILE_ID.DIZ"]);
    EXPECT_LE(diz.size(), 10u);
    EXPECT_EQ(diz[0], "OURGROUP presents Our Own Intro");
    for (const std::string& line : diz) {
        EXPECT_LE(line.size(), 45u) << line;
        for (char c : line) {
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
        }
    }
    EXPECT_NE(files["FILE_ID.DIZ"].find("386, VGA, OPL2"), std::string::npos);
    const std::string& nfo = files["own.nfo"];
    for (const char* told :
         {"OURGROUP presents Our Own Intro", "Music...... Tebrinox", "RELEASE.....FANATICO",
          "HELLO FROM OUR OWN INTRO", "cycles=fixed 6000"}) {
        EXPECT_NE(nfo.find(told), std::string::npos) << told;
    }

    const std::string& png = files["own.png"];
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xC8", 8)); // 320 x 200
    EXPECT_LE(png.size(), 64u * 1024);
    // The page's link preview is the show's own picture, in the release and its kit.
    EXPECT_EQ(files["web/preview.png"], png);
    EXPECT_EQ(readFile(dir / "out" / "web" / "preview.png"), png);

    const ProgramResult python =
        runProgram("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                   "print(z.testzip(), len(z.namelist()))\" " +
                   (dir / "out" / "own.zip").string());
    EXPECT_EQ(python.out, "None 8\n");
}

TEST_F(ReleaseKitFromOwnShow, AKitWithoutTheDosProgramListsOnlyWhatItHolds) {
    const ProgramResult r = runProgram(std::string(INTRO_MAKE) + " " + INTRO_OWN_SHOW + " -o " +
                                       (dir / "out").string() + " --page " + page.string() +
                                       " --no-dos-program --kit own.zip 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "out" / "INTRO.EXE"));
    std::map<std::string, std::string> files;
    for (const auto& [name, entry] : readZip(readFile(dir / "out" / "own.zip"))) {
        files[name] = entry.bytes;
    }
    EXPECT_EQ(files.count("INTRO.EXE"), 0u);
    EXPECT_EQ(files["own.nfo"].find("INTRO.EXE"), std::string::npos);
    EXPECT_NE(files["own.nfo"].find("FILE_ID.DIZ"), std::string::npos);
}

TEST_F(ReleaseKitFromOwnShow, TheSameSourcesGiveTheSameBytes) {
    const ProgramResult first = make(dir / "first", "kit.zip");
    ASSERT_EQ(first.status, 0) << first.out;
    const ProgramResult second = make(dir / "second", "kit.zip");
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(readFile(dir / "first" / "kit.zip"), readFile(dir / "second" / "kit.zip"));
}

TEST_F(ReleaseKitFromOwnShow, AKitNameThatIsNoZipInTheOutputFolderIsRefused) {
    for (const char* name : {"kit.tar", "sub/kit.zip", ".zip"}) {
        const ProgramResult r = make(dir / "out", name);
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.out.find("--kit takes a file name ending in .zip"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

} // namespace
