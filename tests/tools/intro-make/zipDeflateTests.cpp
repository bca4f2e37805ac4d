// Our own deflate, read back by zlib's inflate: edge cases, bytes that do
// not compress, and the show's own files, which it must pack about as well
// as zlib's slowest level.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/host/testFiles.h"
#include "tools/intro-make/zipDeflate.h"

namespace {

assetc::Bytes inflatedBy(const assetc::Bytes& packed, std::size_t size, int windowBits) {
    assetc::Bytes out(size + 1); // room for one byte too many, to see it
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, windowBits), Z_OK);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(stream.avail_in, 0u) << "bytes after the stream's end";
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

constexpr int rawWindow = -15, zlibWindow = 15;

std::size_t zlibBestSize(const assetc::Bytes& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    assetc::Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9),
              Z_OK);
    return size - 6; // its zlib header and check
}

assetc::Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

struct Case {
    const char* name;
    assetc::Bytes bytes;
};

std::vector<Case> madeCases() {
    std::mt19937 random(22);
    assetc::Bytes noise(200000);
    for (std::uint8_t& byte : noise) {
        byte = static_cast<std::uint8_t>(random());
    }
    std::string text;
    for (int line = 0; line < 3000; ++line) {
        text += "line " + std::to_string(line) + " of a text that says much the same\n";
    }
    // Runs of every length about the longest match, between other bytes.
    assetc::Bytes runs;
    for (std::size_t length = 250; length < 270; ++length) {
        runs.insert(runs.end(), length, static_cast<std::uint8_t>(length));
    }
    // A coded block, then stored ones that start within a byte.
    assetc::Bytes textThenNoise = bytesOf(text.substr(0, 5001));
    textThenNoise.insert(textThenNoise.end(), noise.begin(), noise.begin() + 70000);
    return {{"empty", {}},
            {"one byte", {0x41}},
            {"a long run", assetc::Bytes(300000, 0)},
            {"runs about the longest match", runs},
            {"a repeating text", bytesOf(text)},
            {"a text, then noise", textThenNoise},
            {"noise", noise}}; // last: the stored blocks' test takes it
}

TEST(ZipDeflate, ZlibInflatesEveryCaseBackRawAndInItsZlibStream) {
    for (const Case& c : madeCases()) {
        EXPECT_EQ(inflatedBy(maker::deflateRaw(c.bytes), c.bytes.size(), rawWindow), c.bytes)
            << c.name;
        EXPECT_EQ(inflatedBy(maker::zlibStream(c.bytes), c.bytes.size(), zlibWindow), c.bytes)
            << c.name;
    }
}

TEST(ZipDeflate, BytesThatDoNotCompressAreStoredAtFiveBytesABlock) {
    const Case noise = madeCases().back();
    const std::size_t packed = maker::deflateRaw(noise.bytes).size();
    constexpr std::size_t symbolsABlock = 16384, storedHeaderBytes = 5;
    EXPECT_EQ(packed,
              noise.bytes.size() +
                  storedHeaderBytes * ((noise.bytes.size() + symbolsABlock - 1) / symbolsABlock));
}

TEST(ZipDeflate, TheShowsOwnFilesComeBackAndPackWithinAPercentOfZlibsBest) {
    std::vector<std::filesystem::path> files = {INTRO_BUILT_IN_SHOW_DATA, INTRO_BUILT_IN_LOGO,
                                                INTRO_MAKE};
    if (std::filesystem::exists(INTRO_DOS_PROGRAM)) {
        files.emplace_back(INTRO_DOS_PROGRAM);
    }
    for (const std::filesystem::path& file : files) {
        const assetc::Bytes bytes = bytesOf(readFile(file));
        const assetc::Bytes packed = maker::deflateRaw(bytes);
        EXPECT_EQ(inflatedBy(packed, bytes.size(), rawWindow), bytes) << file;
        EXPECT_LE(packed.size(), zlibBestSize(bytes) * 101 / 100) << file;
    }
}

} // namespace
